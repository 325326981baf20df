// The default key map, its chords, and how keys and characters meet.
#include "EditorFixture.h"

#include "components/editor/Keyboard.h"

#include <gtest/gtest.h>

using namespace EditorCommand;

namespace {
// These short names keep one key per cell in the tables below; ctrlShift joins both flags with
// TEditShift's operator|.
constexpr TEditShift none = EditShift::None;
constexpr TEditShift shift = EditShift::Shift;
constexpr TEditShift ctrl = EditShift::Ctrl;
constexpr TEditShift ctrlShift = EditShift::Ctrl | EditShift::Shift;
} // namespace

// Each row is looked up with LookupKey on a freshly loaded default map. A command of 0 means the
// key is unbound, and TKeyboard::ChordPending means the key only starts a two-key chord.
TEST(Keyboard, DefaultMapBindsTheDocumentedKeys)
{
    TKeyboard map;
    map.LoadDefaultMap();
    const struct {
        int key;
        TEditShift shift;
        int command;
    } single[] = {
        {Qt::Key_Left, none, 257},      {Qt::Key_Right, none, 259},    {Qt::Key_Up, none, 258},
        {Qt::Key_Down, none, 260},      {Qt::Key_Left, shift, 265},    {Qt::Key_Down, shift, 268},
        {Qt::Key_Home, ctrlShift, 286}, {Qt::Key_End, none, 281},      {Qt::Key_End, ctrl, 283},
        {Qt::Key_Right, ctrlShift, 272}, {Qt::Key_A, ctrl, 288},       {Qt::Key_PageDown, ctrl, 275},
        {Qt::Key_PageUp, shift, 278},   {Qt::Key_Down, ctrl, 290},     {Qt::Key_Insert, none, 380},
        {Qt::Key_Return, none, 377},    {Qt::Key_Backspace, none, 378}, {Qt::Key_Delete, none, 379},
        {Qt::Key_Tab, shift, 382},      {Qt::Key_Delete, ctrl, 387},   {Qt::Key_Insert, ctrl, 388},
        {Qt::Key_Delete, shift, 389},   {Qt::Key_Insert, shift, 390},  {Qt::Key_V, ctrl, 390},
        {Qt::Key_T, ctrl, 392},         {Qt::Key_N, ctrl, 377},        {Qt::Key_Y, ctrl, 391},
        {Qt::Key_B, ctrl, 0},           {Qt::Key_A, none, 0},          {Qt::Key_Left, EditShift::Alt, 0},
        {Qt::Key_K, ctrl, TKeyboard::ChordPending}, {Qt::Key_O, ctrl, TKeyboard::ChordPending},
        {Qt::Key_Q, ctrl, TKeyboard::ChordPending},
    };
    // The key and shift are streamed because the table rows carry no names to identify a failing
    // one.
    for (const auto& k : single)
        EXPECT_EQ(map.LookupKey(k.key, k.shift), k.command) << k.key << " shift " << k.shift;

    // A chord is a first key held with Ctrl followed by a second key with its own shift. The rows
    // ending in 0 check that an unbound second key, or the wrong shift on a bound one, finds
    // nothing; Q then D, for example, matches with Ctrl but not with Shift.
    const struct {
        int key1, key2;
        TEditShift shift2;
        int command;
    } chords[] = {
        {Qt::Key_O, Qt::Key_K, ctrl, 359}, {Qt::Key_O, Qt::Key_I, ctrl, 356}, {Qt::Key_O, Qt::Key_C, ctrl, 358},
        {Qt::Key_O, Qt::Key_U, ctrl, 395}, {Qt::Key_K, Qt::Key_T, ctrl, 273}, {Qt::Key_K, Qt::Key_O, ctrl, 393},
        {Qt::Key_K, Qt::Key_N, ctrl, 394}, {Qt::Key_K, Qt::Key_I, ctrl, 383}, {Qt::Key_K, Qt::Key_U, ctrl, 384},
        {Qt::Key_Q, Qt::Key_C, none, 283}, {Qt::Key_Q, Qt::Key_D, ctrl, 281}, {Qt::Key_Q, Qt::Key_E, none, 274},
        {Qt::Key_Q, Qt::Key_P, none, 257}, {Qt::Key_Q, Qt::Key_R, ctrl, 282}, {Qt::Key_Q, Qt::Key_S, none, 280},
        {Qt::Key_Q, Qt::Key_T, ctrl, 274}, {Qt::Key_Q, Qt::Key_U, none, 275}, {Qt::Key_Q, Qt::Key_X, ctrl, 275},
        {Qt::Key_O, Qt::Key_K, none, 0},   {Qt::Key_Q, Qt::Key_D, shift, 0},  {Qt::Key_K, Qt::Key_Z, ctrl, 0},
    };
    for (const auto& c : chords)
        EXPECT_EQ(map.LookupChord(c.key1, ctrl, c.key2, c.shift2), c.command) << c.key1 << "+" << c.key2;
    // The first key without Ctrl must not match, even though the same second key is bound.
    EXPECT_EQ(map.LookupChord(Qt::Key_Q, none, Qt::Key_D, none), 0) << "the first key needs Ctrl";
}

// The test runs once with a bare second key and once with Ctrl held, so both forms of the Q, D
// chord are checked on the same line.
TEST(Keyboard, QuickChordsMoveToTheLineEndWithOrWithoutCtrl)
{
    for (TEditShift second : {none, ctrl}) {
        TTestEditor editor;
        editor.setLines({QStringLiteral("select * from t")});
        editor.key(Qt::Key_Q, ctrl);
        EXPECT_TRUE(editor.ChordPending());
        // With Ctrl held, the key brings a control character instead of 'd'. Either character must
        // be dropped once the chord has run.
        editor.keyWithChar(Qt::Key_D, second, second == ctrl ? QChar(4) : QChar('d'));
        EXPECT_FALSE(editor.ChordPending());
        // "select * from t" has 15 characters, so column 15 is just past its end.
        EXPECT_EQ(editor.Caret(), (TEditorPos{15, 0}));
        EXPECT_EQ(editor.lines(), QStringList{"select * from t"}) << "the second key's character is swallowed";
    }
}

// Once the chord breaks, the second key's character must not reach the text, but the key after it
// must type normally.
TEST(Keyboard, AnUnboundSecondKeyEndsTheChordAndIsSwallowed)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    editor.caretAt(1, 0);
    editor.key(Qt::Key_O, ctrl);
    editor.keyWithChar(Qt::Key_K, none, QChar('k'));
    EXPECT_FALSE(editor.ChordPending());
    EXPECT_EQ(editor.lines(), QStringList{"abc"});
    // The block format is still bfNonInclusive, so the broken O, K chord changed no selection
    // mode.
    EXPECT_EQ(editor.SelBlockFormat(), bfNonInclusive);
    editor.type(QStringLiteral("k"));
    // With the caret at column 1, the typed k lands between a and b.
    EXPECT_EQ(editor.lines(), QStringList{"akbc"}) << "the next key types again";
}

// Shift and Ctrl key-downs can arrive on their own while the second chord key is being reached.
// They must not count as that second key.
TEST(Keyboard, AModifierPressedAloneKeepsTheChordPending)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    editor.key(Qt::Key_O, ctrl);
    editor.key(Qt::Key_Shift, ctrl | shift);
    editor.key(Qt::Key_Control, ctrl);
    EXPECT_TRUE(editor.ChordPending());
    // The completed O, C chord (358 in the chord table) switches selection to column blocks, and
    // its control character is dropped.
    editor.keyWithChar(Qt::Key_C, ctrl, QChar(3));
    EXPECT_EQ(editor.SelBlockFormat(), bfColumn);
}

// A command key-down sets a flag that drops the next character. That flag must not outlive a key
// that sends no character, so the x typed after Left is still inserted.
TEST(Keyboard, ACommandSwallowsOnlyItsOwnCharacter)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    editor.caretAt(2, 0);
    editor.key(Qt::Key_Left); // sets the swallow flag; Left makes no character
    editor.type(QStringLiteral("x"));
    EXPECT_EQ(editor.lines(), QStringList{"axbc"});
    // Return runs its command and splits the line at the caret, which is at column 2 after the x.
    // Its '\r' character is dropped rather than typed into the text.
    editor.keyWithChar(Qt::Key_Return, none, QChar('\r'));
    EXPECT_EQ(editor.lines(), (QStringList{"ax", "bc"})) << "Return's own character is not typed";
}

// Ctrl+B has no command in the default map (0 in the table above). Even so, the caret at column 10
// leaves "abcd" padded with six blanks up to it, the control character is not typed, and the caret
// stays put.
TEST(Keyboard, UnboundCtrlLetterOnlyPadsTheLine)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abcd")});
    editor.caretAt(10, 0);
    editor.keyWithChar(Qt::Key_B, ctrl, QChar(2));
    EXPECT_EQ(editor.lines(), QStringList{"abcd      "});
    EXPECT_EQ(editor.Caret(), (TEditorPos{10, 0}));
}

// onKeyDown runs through platformKeyDown with the key by reference. The changed key is the one
// that gets looked up, so F2 acts as End here.
TEST(Keyboard, KeyDownHandlerMayChangeTheKey)
{
    TTestEditor editor;
    editor.setLines({QStringLiteral("abc")});
    editor.onKeyDown = [](int& key, TEditShift) {
        if (key == Qt::Key_F2)
            key = Qt::Key_End;
    };
    editor.key(Qt::Key_F2);
    // End on "abc" puts the caret at column 3, just past the last character.
    EXPECT_EQ(editor.CaretColumn(), 3);
}
