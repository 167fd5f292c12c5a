// Visitors write their names in every script; a Japanese name must show as its letters in the
// program's fonts, not as empty boxes. A CJK font is part of what the program needs to run
// (scripts/install-deps installs fonts-noto-cjk; the package recommends it). The name is drawn in
// each of the program's fonts and compared with the same name drawn in the font fontconfig names
// for Japanese, and with boxes: the missing-glyph shape that a character no font has is drawn as.
#include "mailsupport/QtPrinting.h"
#include "shell/window/TfrmMain.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const QString kName = QStringLiteral("\u5c71\u7530\u82b1\u5b50"); // Yamada Hanako
// U+10FFFD, the last private-use character: no font draws it, so it shows as the missing-glyph box.
const QString kBoxes = QStringLiteral("\U0010FFFD").repeated(kName.size());

// The file of the font fontconfig picks for Japanese text.
QString JapaneseFontFile()
{
    QProcess fc;
    fc.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("sans-serif:lang=ja")});
    if (!fc.waitForFinished(30000) || fc.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(fc.readAllStandardOutput()).trimmed();
}

// The text as a label of the program shows it.
QImage Drawn(const QString& text, const QFont& font)
{
    QLabel label(text);
    label.setFont(font);
    label.adjustSize();
    return label.grab().toImage();
}

// Glyph 0 is the missing-glyph box of whatever font the layout fell back to.
int MissingGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        missing += int(run.glyphIndexes().count(0));
    return missing;
}

struct ProgramFont {
    const char* name;
    QFont (*make)();
};

class CjkNames : public ::testing::TestWithParam<ProgramFont> {};

TEST_P(CjkNames, JapaneseNameShowsItsLettersNotBoxes)
{
    const QString file = JapaneseFontFile();
    ASSERT_FALSE(file.isEmpty()) << "fc-match gave no font for Japanese";
    const QRawFont raw(file, 12);
    for (const QChar c : kName)
        ASSERT_TRUE(raw.supportsCharacter(c)) << file.toStdString()
            << " has no Japanese letters: no CJK font is installed (scripts/install-deps installs fonts-noto-cjk)";
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0) << file.toStdString();
    QFont known(QFontDatabase::applicationFontFamilies(id).value(0));
    const QFont font = GetParam().make();
    known.setPointSize(font.pointSize());

    // The way of telling boxes from letters works: the known CJK font draws letters.
    const QImage boxes = Drawn(kBoxes, font);
    EXPECT_NE(Drawn(kName, known), Drawn(kBoxes, known));
    EXPECT_GT(MissingGlyphs(kBoxes, font), 0);
    // The program's font, with the fall-back fonts the system gives it, draws letters too.
    EXPECT_EQ(MissingGlyphs(kName, font), 0) << font.family().toStdString();
    EXPECT_NE(Drawn(kName, font), boxes) << font.family().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fonts, CjkNames, ::testing::Values(
    ProgramFont{"WindowText", [] {
        QFont f = QApplication::font();
        f.setPointSize(TfrmMain::ProgramFontPoints);
        return f;
    }},
    ProgramFont{"FormContent", [] { // the form view's font (TFormContentPage)
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPointSize(8);
        f.setStyleHint(QFont::SansSerif);
        return f;
    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::test
