// The editor against QPlainTextEdit on a 100,000-line SQL script: typing a
// line in the middle, pasting a block in the middle, and Replace All of
// 10,000 hits. Both widgets are shown (offscreen), get the same key events
// and paint between lines; QPlainTextEdit runs without its undo stack, as
// the editor has none. The ratio lines at the end are editor / peer, the
// median of the ratios of five alternating pairs (QV_BENCH_PAIRS).

#include "components/editor/EditorCommands.h"
#include "components/editor/KQEditor.h"

#include "MedianRatios.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Benchmarks three edits of one generated script, run on the editor and on QPlainTextEdit with
// matching steps. makeEditor and makePlain give each side an 800x600 shown widget, already loaded
// and painted. Each timed step is followed by processEvents, so repainting counts in the time.
// Typing sends one key press and release per character and then Return. Paste sets the clipboard
// once and sends Ctrl+V from the middle line in every iteration. Replace All reloads the text
// outside the clock and then replaces every hit. RatioReporter prints an editor / QPlainTextEdit
// line for each of the three pairs, which main runs alternately through RunPaired.
constexpr int kLines = 100000;
constexpr int kMiddle = kLines / 2;
const QString kTypedLine = QStringLiteral("update customers set city = 'Lyon' where id = 4711;");
// kReplace begins with kFind, so each search after a replacement has to start past the inserted
// text; otherwise it would find the same place again, and the loop would never end.
const QString kFind = QStringLiteral("zeta_col");
const QString kReplace = QStringLiteral("zeta_column");

// Every tenth line holds the search word once: 10,000 hits.
const QString& scriptText()
{
    // Built on the first call and then shared by every benchmark and every reload. Lines end in
    // CRLF, and the reserve of 8,000,000 characters is only a size estimate.
    static const QString text = [] {
        QString out;
        out.reserve(kLines * 80);
        for (int i = 0; i < kLines; ++i) {
            if (i % 10 == 0)
                out += QStringLiteral("select zeta_col, name from customers where id = %1;\r\n").arg(i);
            else
                out += QStringLiteral("insert into customers (id, name, city) values (%1, 'Name %1', 'City');\r\n")
                           .arg(i);
        }
        return out;
    }();
    return text;
}

// Twenty CRLF-terminated lines numbered 0 to 19, built again on each call.
QString pastedBlock()
{
    QString block;
    for (int i = 0; i < 20; ++i)
        block += QStringLiteral("  and name like 'pasted %1%' -- twenty lines of a pasted block\r\n").arg(i);
    return block;
}

void sendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // sendEvent delivers synchronously, so the widget has handled the press before the release is
    // built.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void typeLine(QWidget* widget)
{
    // The key code is the character's uppercase code, matching Qt's letter keys, while the text
    // carries the real character so that lowercase is inserted. Characters that are not letters
    // pass their own code.
    for (QChar c : kTypedLine)
        sendKey(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    sendKey(widget, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // The time includes the handling of pending paint and update events.
    QApplication::processEvents(); // paint what changed
}

std::unique_ptr<TKQEditor> makeEditor()
{
    auto editor = std::make_unique<TKQEditor>();
    editor->resize(800, 600);
    editor->show();
    editor->Lines()->SetText(scriptText());
    // Highlighting is switched on after the text is loaded, and the processEvents that follows
    // flushes the first layout and paint before any timing.
    editor->SetSyntaxHL(true);
    QApplication::processEvents();
    return editor;
}

std::unique_ptr<QPlainTextEdit> makePlain()
{
    auto plain = std::make_unique<QPlainTextEdit>();
    plain->resize(800, 600);
    // Undo is turned off to match the editor, which keeps no undo stack.
    plain->setUndoRedoEnabled(false);
    plain->show();
    plain->setPlainText(scriptText());
    QApplication::processEvents();
    return plain;
}

void placePlainCursor(QPlainTextEdit& plain, int line)
{
    // The cursor sits at the start of the block and has no selection.
    plain.setTextCursor(QTextCursor(plain.document()->findBlockByNumber(line)));
}

// ---------------------------------------------------------------- typing

void BM_Typing_Editor(benchmark::State& state)
{
    auto editor = makeEditor();
    // The caret is placed only once, so every iteration types where the previous Return left it.
    // The document grows by one line per iteration.
    editor->SetCaret(0, kMiddle);
    for (auto _ : state)
        typeLine(editor.get());
    // Each iteration counts as the typed line's characters plus the Return.
    state.SetItemsProcessed(state.iterations() * (kTypedLine.size() + 1));
}

void BM_Typing_QPlainTextEdit(benchmark::State& state)
{
    auto plain = makePlain();
    placePlainCursor(*plain, kMiddle);
    for (auto _ : state)
        typeLine(plain.get());
    state.SetItemsProcessed(state.iterations() * (kTypedLine.size() + 1));
}

// ---------------------------------------------------------------- pasting

void BM_Paste_Editor(benchmark::State& state)
{
    auto editor = makeEditor();
    QApplication::clipboard()->setText(pastedBlock());
    for (auto _ : state) {
        // The caret is reset on every iteration, so each paste lands on the same line while the
        // document grows by 20 lines per paste.
        editor->SetCaret(0, kMiddle);
        // Character 22 is the control character that Ctrl+V produces, given as the event text.
        sendKey(editor.get(), Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Paste_QPlainTextEdit(benchmark::State& state)
{
    auto plain = makePlain();
    QApplication::clipboard()->setText(pastedBlock());
    for (auto _ : state) {
        placePlainCursor(*plain, kMiddle);
        sendKey(plain.get(), Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

// ---------------------------------------------------------------- replace all

// Replace All as the SQL console does it: find from the caret, replace the
// selection, find again; painting locked throughout.
int replaceAll(TKQEditor& editor, const QString& find, const QString& replace)
{
    int hits = 0;
    // The caret is saved before the loop and restored with an empty selection at the end, so the
    // caret ends up where Replace All started.
    const int caret = editor.CaretOffset();
    editor.LockPaint();
    int at = editor.FindText(find, editor.CaretOffset(), false);
    while (at >= 0) {
        editor.SelectFromOffset(at);
        editor.SetSelectionLength(int(find.size()));
        editor.ReplaceSelection(replace);
        ++hits;
        // The search starts again from the caret after ReplaceSelection, not from `at`, because
        // the replacement begins with the search word.
        at = editor.FindText(find, editor.CaretOffset(), false);
    }
    // The offset saved before the loop may lie before replaced text that has since grown, so
    // restoring it does not follow the shift.
    editor.SelectFromOffset(caret);
    editor.SetSelectionLength(0);
    editor.UnlockPaint();
    return hits;
}

int replaceAll(QPlainTextEdit& plain, const QString& find, const QString& replace)
{
    int hits = 0;
    QTextDocument* document = plain.document();
    // `edit` only opens and closes the edit block; the replacements go through `found`, and they
    // fall inside that block.
    QTextCursor edit(document);
    edit.beginEditBlock();
    // Returns a null cursor when there is no hit, which ends the loop.
    QTextCursor found = document->find(find, 0);
    while (!found.isNull()) {
        found.insertText(replace);
        ++hits;
        // The search starts at `found`'s position, which insertText leaves just after the inserted
        // text.
        found = document->find(find, found);
    }
    edit.endEditBlock();
    return hits;
}

void BM_ReplaceAll_Editor(benchmark::State& state)
{
    auto editor = makeEditor();
    for (auto _ : state) {
        // The reload and the settling paint happen outside the clock, so each iteration starts
        // with 10,000 hits again.
        state.PauseTiming();
        editor->Lines()->SetText(scriptText());
        editor->SetCaret(0, 0);
        QApplication::processEvents();
        state.ResumeTiming();
        const int hits = replaceAll(*editor, kFind, kReplace);
        // The repaint after UnlockPaint is timed, because it is part of what the user waits for.
        QApplication::processEvents();
        if (hits != 10000)
            state.SkipWithError("wrong number of hits");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_ReplaceAll_QPlainTextEdit(benchmark::State& state)
{
    auto plain = makePlain();
    for (auto _ : state) {
        state.PauseTiming();
        plain->setPlainText(scriptText());
        QApplication::processEvents();
        state.ResumeTiming();
        const int hits = replaceAll(*plain, kFind, kReplace);
        QApplication::processEvents();
        if (hits != 10000)
            state.SkipWithError("wrong number of hits");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// Fixed iteration counts mean both sides of each pair do the same amount of work. The growing
// documents in typing and pasting stay matched between the two sides.
BENCHMARK(BM_Typing_Editor)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_Typing_QPlainTextEdit)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_Paste_Editor)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_Paste_QPlainTextEdit)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_ReplaceAll_Editor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplaceAll_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchratio::MedianRatioReporter {
protected:
    void printRatios() override
    {
        printf("  fair peer: Qt's QPlainTextEdit (undo stack off, as the editor has none), shown at the same size,\n"
               "  given the same keys, clipboard and replacements; both Replace All runs are checked to make the\n"
               "  same 10,000 replacements. No goal: below 1 the editor is faster\n");
        // Builds names such as "BM_Typing_Editor" and "BM_Typing_QPlainTextEdit", which must match
        // the function names registered above.
        for (const char* name : {"Typing", "Paste", "ReplaceAll"})
            ratio((std::string(name) + ": editor / QPlainTextEdit").c_str(), std::string("BM_") + name + "_Editor",
                  std::string("BM_") + name + "_QPlainTextEdit", 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before any widget is created inside the benchmarks.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchratio::RunPaired(reporter, benchratio::PairCount(5));
    benchmark::Shutdown();
    return 0;
}
