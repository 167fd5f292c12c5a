/*
 * Serves a fixed list of composed mails to an SMTP sender through SmtpOutbox, handing them out in
 * list order and counting each messageSent call so a test can check how many were accepted.
 */
#pragma once
// An outbox over ready-made messages; counts what the server accepted.

#include "mail/smtp/SmtpOutbox.h"
#include <QList>

namespace velmora::test {

class ListOutbox : public SmtpOutbox {
public:
    explicit ListOutbox(QList<ComposedMail> mails) : mails_(std::move(mails)) {}

    bool hasNext() const override { return next_ < mails_.size(); }
    MailResult takeNext(ComposedMail& mail) override
    {
        // Callers must check hasNext first; the returned MailResult is default-constructed.
        mail = mails_.at(next_++);
        return {};
    }
    void messageSent() override { ++sent_; }

    [[nodiscard]] int sent() const { return sent_; }

private:
    QList<ComposedMail> mails_;
    qsizetype next_ = 0;
    int sent_ = 0;
};

} // namespace velmora::test
