/*
 * Checks two passes over the raw bytes of a feed: one escapes ampersands that begin no reference,
 * the other finds the offsets where items start. Both have to pass over comments, CDATA sections
 * and processing instructions, where the same characters are plain content.
 */
#include "core/data/feeds/feed_bytes.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct MendCase
{
    const char *document;
    const char *mended;
};

void PrintTo(const MendCase &c, std::ostream *os)
{
    *os << '"' << c.document << '"';
}

class BareAmpersandTest : public testing::TestWithParam<MendCase>
{ };

TEST_P(BareAmpersandTest, EscapesOnlyAmpersandsThatStartNoReference)
{
    const QByteArray document(GetParam().document);
    const QByteArray mended = FeedBytes::escapeBareAmpersands(document);
    EXPECT_EQ(mended, QByteArray(GetParam().mended));
    // Mending twice changes nothing more.
    EXPECT_EQ(FeedBytes::escapeBareAmpersands(mended), mended);
}

// A reference is judged by its form and number, so `&nbsp;` stays although nothing declares it.
// `&#1114112;` is 0x110000, one past the last code point. In `<!-->&` the comment is still open,
// as its end needs two dashes of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, BareAmpersandTest,
    testing::Values(
        MendCase{"<t>a &amp; b &lt; &#233; &#xE9; &nbsp; &a.b-c_:d;</t>",
                 "<t>a &amp; b &lt; &#233; &#xE9; &nbsp; &a.b-c_:d;</t>"},
        MendCase{"<t>AT&T & co &</t>", "<t>AT&amp;T &amp; co &amp;</t>"},
        MendCase{"<a href=\"?x=1&y=2\"/>", "<a href=\"?x=1&amp;y=2\"/>"},
        // References to no character XML allows, or malformed ones.
        MendCase{
            "&#; &#x; &#0; &#xD800; &#xFFFE; &#1114112; &#X41; &#123456789; &1a;",
            "&amp;#; &amp;#x; &amp;#0; &amp;#xD800; &amp;#xFFFE; &amp;#1114112; &amp;#X41; &amp;#123456789; &amp;1a;"},
        // Comments, CDATA sections and processing instructions are left alone, even unclosed.
        MendCase{"<!-- & --><![CDATA[ & ]]><?pi a&b?>&", "<!-- & --><![CDATA[ & ]]><?pi a&b?>&amp;"},
        MendCase{"& <![CDATA[ & ]] & ]]> & <!-- &", "&amp; <![CDATA[ & ]] & ]]> &amp; <!-- &"},
        MendCase{"<!-->&", "<!-->&"}, MendCase{"", ""}, MendCase{"&", "&amp;"}));

TEST(FeedBytes, ReturnsTheDocumentItselfWhenNothingNeedsMending)
{
    const QByteArray document = "<rss><item><title>A &amp; B</title></item></rss>";
    // Asks for the same buffer, not just equal bytes, so a needless copy fails.
    EXPECT_TRUE(FeedBytes::escapeBareAmpersands(document).isSharedWith(document));
}

TEST(FeedBytes, FindsItemStartTags)
{
    const QByteArray document = "<rss><item>1</item><!-- <item> --><![CDATA[<entry>]]><items/><atom:entry a='1'>"
                                "<rdf:item\n/><entry><?pi <item>?><item";
    // `<items/>` has a longer name and the final `<item` never closes, so neither counts; the
    // self-closing `<rdf:item` does. The search texts are chosen to miss the tags inside the
    // comment and the CDATA section.
    const QList<qsizetype> expected{document.indexOf("<item>1"), document.indexOf("<atom:entry"),
                                    document.indexOf("<rdf:item"), document.lastIndexOf("<entry>")};
    EXPECT_EQ(FeedBytes::itemStarts(document), expected);
    EXPECT_TRUE(FeedBytes::itemStarts("").isEmpty());
}

} // namespace
