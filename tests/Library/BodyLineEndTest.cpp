#include "ChecklistSyntax.h"
#include "FakeWorkspace.h"
#include "LibraryBodyPreview.h"
#include "NoteBodyTextView.h"
#include "NotePlacement.h"
#include "NoteTextView.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace pindory {
namespace {

using Line = LibraryBodyPreview::Line;
using Kind = LibraryBodyPreview::Line::Kind;

// True when the editor shows the line starting at the block as a checklist
// item: its bracketed marker hidden for the box drawn in its place.
bool showsItem(const QTextBlock& block)
{
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (range.start == ChecklistSyntax::markerOffset && range.format.foreground().color().alpha() == 0) {
            return true;
        }
    }
    return false;
}

// The editor, the card's preview and the note's title read the same line ends:
// after each, "- [ ] milk" is a checklist item everywhere and "Shop" the title.
TEST(BodyLineEndTest, EditorPreviewAndTitleEndLinesAlike)
{
    FakeWorkspace workspace;
    NoteTextView view(workspace);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    NoteBodyTextView* editor = view.textView();

    struct Case {
        const char* name;
        QString end;
        bool endsLine;
    };
    const QList<Case> cases = {
        { "line feed", QStringLiteral("\n"), true },
        { "carriage return", QStringLiteral("\r"), true },
        { "CR LF", QStringLiteral("\r\n"), true },
        { "line tabulation", QStringLiteral("\v"), true },
        { "form feed", QStringLiteral("\f"), true },
        { "next line", QStringLiteral("\u0085"), true },
        { "line separator", QStringLiteral("\u2028"), true },
        { "paragraph separator", QStringLiteral("\u2029"), true },
        { "a noncharacter", QStringLiteral("\uFDD0"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString body = QStringLiteral("Shop") + c.end + QStringLiteral("- [ ] milk");
        view.setText(body);
        EXPECT_EQ(editor->text(), body);
        const QTextBlock second = editor->document()->findBlockByNumber(1);
        const bool editorItem = second.isValid() && NoteBodyTextView::startsLine(second) && showsItem(second);
        EXPECT_EQ(editorItem, c.endsLine) << "editor";
        const bool previewItem = LibraryBodyPreview::lines(body, true, 5)
            == QList<Line> { Line { 1, Kind::check, QStringLiteral("milk"), false } };
        EXPECT_EQ(previewItem, c.endsLine) << "preview";
        EXPECT_EQ(NotePlacement::displayTitle(QString(), body) == QLatin1String("Shop"), c.endsLine) << "title";
    }
}

} // namespace
} // namespace pindory
