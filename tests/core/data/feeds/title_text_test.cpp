#include "core/data/feeds/title_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TitleText::Markup;

namespace {

struct TitleCase
{
    Markup markup;
    const char16_t *text;
    const char16_t *shown;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << int(c.markup) << " \"" << QString::fromUtf16(c.text).toStdString() << '"';
}

class TitleTextTest : public testing::TestWithParam<TitleCase>
{ };

TEST_P(TitleTextTest, GivesTheHeadline)
{
    EXPECT_EQ(TitleText::reduce(QString::fromUtf16(GetParam().text), GetParam().markup),
              QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleTextTest,
    testing::Values(
        // White space: runs made one space, ends trimmed, in every mode.
        TitleCase{Markup::Text, u"  One\n\t two\u00A0\u00A0three \r\n", u"One two three"},
        TitleCase{Markup::Text, u" \n\t ", u""}, TitleCase{Markup::Html, u"<b> </b>&nbsp;", u""},
        // Text stays as written.
        TitleCase{Markup::Text, u"<b>AT&amp;T</b>", u"<b>AT&amp;T</b>"},
        // HTML: every tag, comment and declaration goes; references are decoded.
        TitleCase{Markup::Html, u"AT&amp;T <b>beats</b> estimates", u"AT&T beats estimates"},
        TitleCase{Markup::Html, u"<a href=\"x?a>b\" title='>'>Link</a> text", u"Link text"},
        TitleCase{Markup::Html, u"A<!-- note -->B<?pi?><!x>C", u"ABC"},
        TitleCase{Markup::Html, u"<custom-tag>Kept</custom-tag> text", u"Kept text"},
        TitleCase{Markup::Html, u"Line<br>break<p>para</p><li>item", u"Line break para item"},
        TitleCase{Markup::Html, u"a < b, c <3, d<", u"a < b, c <3, d<"},
        TitleCase{Markup::Html, u"Open <b never closed", u"Open <b never closed"},
        TitleCase{Markup::Html, u"&lt;b&gt; stays text", u"<b> stays text"},
        // Loose: only HTML's own elements go.
        TitleCase{Markup::LooseHtml, u"<B>Bold</B> <em class=\"x\">em</em> <br/>", u"Bold em"},
        TitleCase{Markup::LooseHtml, u"Rates <unchanged> <bold> <b", u"Rates <unchanged> <bold> <b"},
        TitleCase{Markup::LooseHtml, u"x<!-- gone -->y", u"xy"},
        // References: named (case matters), decimal and hex; unknown, unterminated or invalid
        // ones stay as written; a bare "&" stays.
        TitleCase{Markup::LooseHtml, u"Caf&eacute; &Eacute; &hellip;&rsquo;&nbsp;x",
                  u"Caf\u00E9 \u00C9 \u2026\u2019 x"},
        TitleCase{Markup::LooseHtml, u"&#233; &#xE9; &#X1F600; &amp;amp;", u"\u00E9 \u00E9 \U0001F600 &amp;"},
        TitleCase{Markup::LooseHtml, u"&EACUTE; &bogus; &nbsp &#0; &#xD800; &#x110000; &#12a; AT&T & co",
                  u"&EACUTE; &bogus; &nbsp &#0; &#xD800; &#x110000; &#12a; AT&T & co"},
        TitleCase{Markup::Html, u"&AMP; &LT; &QUOT; &COPY; &apos;", u"& < \" \u00A9 '"},
        // C0 and C1 controls never reach a headline, written or referenced; a line break among
        // them (NEL) is white space.
        TitleCase{Markup::LooseHtml, u"A&#x7F;B &#x9B;C &#27;D &#7;E&#X85;F", u"AB C D E F"},
        TitleCase{Markup::Html, u"a&#27;b&#x1b;c&#x9F;d&#1;", u"abcd"},
        TitleCase{Markup::Text, u"\x1B[31mRed\x07\x7F\u009B!\u0085end\x01", u"[31mRed! end"},
        TitleCase{Markup::LooseHtml, u"&#x7F; &#x9B;", u""},
        // Nor do the characters XML cannot hold: U+FFFE, U+FFFF, a surrogate standing alone.
        TitleCase{Markup::LooseHtml, u"x&#xFFFE;y&#xFFFF;z\uFFFE\uFFFF", u"xyz"},
        TitleCase{Markup::Text,
                  u"a\xD800"
                  u"b\xDC00"
                  u"c\xDC00\xD800"
                  u"d\U0001F600\xD83D",
                  u"abcd\U0001F600"}));

struct PrintableCase
{
    const char16_t *text;
    const char16_t *shown;
};

void PrintTo(const PrintableCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.text).toStdString() << '"';
}

class PrintableTest : public testing::TestWithParam<PrintableCase>
{ };

TEST_P(PrintableTest, DropsWhatNoLineShows)
{
    EXPECT_EQ(TitleText::printable(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Table, PrintableTest,
                         testing::Values(PrintableCase{u"Plain \u00E9t\u00E9 \U0001F600",
                                                       u"Plain \u00E9t\u00E9 \U0001F600"},
                                         // Spaces are not collapsed or trimmed; white space controls become one each.
                                         PrintableCase{u" Tab\tand\r\nbreaks\u0085 ", u" Tab and  breaks  "},
                                         PrintableCase{u"\x1B[0mA\u009BB\x7F\x01\x1F\u00A0C", u"[0mAB\u00A0C"},
                                         PrintableCase{u"x\uFFFEy\xD800"
                                                       u"z\xDC00\uFFFF",
                                                       u"xyz"},
                                         PrintableCase{u"", u""}));

} // namespace
