#pragma once
// Shared by the agent tests: an emulated platform with both agents installed, submission bodies
// that carry (or lack) the profile's marker, and a temporary attachment file.

#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "mail/message/TMailUnit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {

inline const QString kMarker = QStringLiteral("prof4711");

// A submission body as the generated form sends it.
inline QString SubmissionBody(const QString& email, const QString& marker = kMarker)
{
    return QStringLiteral("<!profile>%1</!profile>\r\n<!email>%2</!email>\r\n<!name>Ann Lee</!name>\r\n")
        .arg(marker, email);
}

inline std::unique_ptr<TMailUnit> Reply(const QString& to, const QString& subject, const QString& attachment = {})
{
    auto unit = std::make_unique<TMailUnit>();
    unit->FromAddress = QStringLiteral("forms@example.org");
    unit->FromName = QStringLiteral("Form Desk");
    unit->RecipientAddress = to;
    unit->RecipientName = QStringLiteral("Visitor ") + to.section(QLatin1Char('@'), 0, 0);
    unit->Subject = subject;
    unit->Body = QStringLiteral("Thank you, ") + to;
    unit->AttachmentPath = attachment;
    return unit;
}

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.SetInstalled(MailAgent::MsOutlook, true);
        platform.SetInstalled(MailAgent::OutlookExpress, true);
        ASSERT_TRUE(dir.isValid());
        attachment = dir.filePath(QStringLiteral("price list.pdf"));
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    EmulatedMailAgentPlatform platform;
    QTemporaryDir dir;
    QString attachment;
};

} // namespace velmora::test
