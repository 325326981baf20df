// The published properties of the editor component, in stream order.
#include "components/editor/KQEditor.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/controls/ControlProps.h"

// A function-local static is built once, on the first call, and every caller gets the same object.
const TEnumInfo& TKQCustomEditor::borderStyleNames()
{
    static const TEnumInfo info{QStringLiteral("TBorderStyle"), {QStringLiteral("bsNone"), QStringLiteral("bsSingle")}};
    return info;
}

const TEnumInfo& TKQCustomEditor::scrollBarsNames()
{
    static const TEnumInfo info{QStringLiteral("TScrollStyle"),
                                {QStringLiteral("ssNone"), QStringLiteral("ssHorizontal"),
                                 QStringLiteral("ssVertical"), QStringLiteral("ssBoth")}};
    return info;
}

const TEnumInfo& TKQCustomEditor::blockFormatNames()
{
    // The names must follow the TSelBlockFormat ordinals: RunCommand maps BlockInclusive+k to
    // format k, and the clipboard stores that ordinal as the block kind.
    static const TEnumInfo info{QStringLiteral("TSelBlockFormat"),
                                {QStringLiteral("bfInclusive"), QStringLiteral("bfLine"),
                                 QStringLiteral("bfColumn"), QStringLiteral("bfNonInclusive")}};
    return info;
}

// TKQCustomEditor publishes no properties of its own; all of them are added for TKQEditor below.
QV_DEFINE_CLASS_NOPROPS(TKQCustomEditor, TWinControl)

namespace {
// Event members are declared in the model; the builder wants members of the
// published class itself.
template <class... Args>
TEvent<Args...> TKQEditor::*published(TEvent<Args...> TEditorModel::*member)
{
    // A static_cast of a pointer to a TEditorModel member into a pointer to a TKQEditor member
    // compiles only while TEditorModel is an accessible, unambiguous, non-virtual base of
    // TKQEditor.
    return static_cast<TEvent<Args...> TKQEditor::*>(member);
}
} // namespace

// The editor's own properties and events first, then the platform's, in
// the order the editor publishes them. Left, Top, Width, Height, Cursor,
// Hint and HelpContext come with the control classes.
QV_DEFINE_CLASS(TKQEditor, TKQCustomEditor, [](TClassBuilder<TKQEditor>& b) {
    using E = TKQEditor;
    // The last argument is the property's default, bsSingle here; the entries that pass
    // std::nullopt give no default.
    b.template enumeration<TEditorBorderStyle>(QStringLiteral("BorderStyle"), E::borderStyleNames(),
                                               &E::BorderStyle, &E::SetBorderStyle, TEditorBorderStyle::bsSingle);
    // Lines is registered with a getter only, so the builder works on the object that GetLines
    // returns.
    b.template object<TEditorStrings>(QStringLiteral("Lines"), &E::GetLines);
    b.template enumeration<TEditorScrollBars>(QStringLiteral("ScrollBars"), E::scrollBarsNames(), &E::ScrollBars,
                                              &E::SetScrollBars, TEditorScrollBars::ssBoth);
    b.boolean(QStringLiteral("InsertMode"), &E::InsertMode, &E::SetInsertMode, std::nullopt);
    b.boolean(QStringLiteral("ReadOnly"), &E::ReadOnly, &E::SetReadOnly, std::nullopt);
    b.boolean(QStringLiteral("DoubleClickLine"), &E::DoubleClickLine, &E::SetDoubleClickLine, std::nullopt);
    b.string(QStringLiteral("TabStops"), &E::TabStops, &E::SetTabStops, std::nullopt);
    b.boolean(QStringLiteral("SmartTab"), &E::SmartTab, &E::SetSmartTab, std::nullopt);
    b.boolean(QStringLiteral("BackSpaceUnindents"), &E::BackSpaceUnindents, &E::SetBackSpaceUnindents,
              std::nullopt);
    b.boolean(QStringLiteral("AutoIndent"), &E::AutoIndent, &E::SetAutoIndent, std::nullopt);
    b.boolean(QStringLiteral("KeepTrailingBlanks"), &E::KeepTrailingBlanks, &E::SetKeepTrailingBlanks,
              std::nullopt);
    b.boolean(QStringLiteral("CursorBeyondEOF"), &E::CursorBeyondEOF, &E::SetCursorBeyondEOF, std::nullopt);
    b.intIdent(QStringLiteral("SelForeColor"), colorIdentMap(), &E::SelForeColor, &E::SetSelForeColor,
               std::nullopt);
    b.intIdent(QStringLiteral("SelBackColor"), colorIdentMap(), &E::SelBackColor, &E::SetSelBackColor,
               std::nullopt);
    b.template enumeration<TSelBlockFormat>(QStringLiteral("SelBlockFormat"), E::blockFormatNames(),
                                            &E::SelBlockFormat, &E::SetSelBlockFormat, std::nullopt);
    b.boolean(QStringLiteral("SyntaxHL"), &E::SyntaxHL, &E::SetSyntaxHL, std::nullopt);
    b.template object<TColors>(QStringLiteral("Colors"), &E::Colors);
    b.strings(QStringLiteral("ReservedWorlds"), &E::ReservedWorlds);
    b.strings(QStringLiteral("Identifiers"), &E::Identifiers);
    // The model's events are published through published(), so their handlers are kept on the
    // model part of the editor.
    b.event(QStringLiteral("OnGetLineAttr"), published(&TEditorModel::OnGetLineAttr));
    b.event(QStringLiteral("OnChangeStatus"), published(&TEditorModel::OnChangeStatus));
    b.event(QStringLiteral("OnScroll"), published(&TEditorModel::OnScroll));
    // Platform events are placed between the editor's own so that the published order stays as
    // listed.
    props::OnResize(b);
    b.event(QStringLiteral("OnChange"), published(&TEditorModel::OnChange));
    b.event(QStringLiteral("OnSelectionChange"), published(&TEditorModel::OnSelectionChange));
    props::OnDblClick(b);
    props::KeyEvents(b);
    props::MouseEvents(b);

    props::Align(b);
    props::Enabled(b);
    // The default colour clWindow matches the background of the TSymbolColor defaults.
    props::Color(b, clWindow);
    // Not props::Ctl3D: the border follows Ctl3D, so it goes through the
    // editor's setter.
    b.boolean(QStringLiteral("Ctl3D"), &E::Ctl3D, &E::SetCtl3D, true);
    // This condition belongs to the Ctl3D property added just above: Ctl3D is stored only when the
    // control does not take it from its parent.
    b.storedWhen([](const E& e) { return !e.ParentCtl3D(); });
    props::Font(b);
    props::ParentColor(b, false);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    props::TabStop(b, true);
    props::Visible(b);
    props::Anchors(b);
    b.boolean(QStringLiteral("AutoSize"), &E::AutoSize, &E::SetAutoSize, false);
    props::BiDiMode(b);
    props::Constraints(b);
    b.boolean(QStringLiteral("UseDockManager"), &E::UseDockManager, &E::SetUseDockManager, false);
    b.boolean(QStringLiteral("DockSite"), &E::DockSite, &E::SetDockSite, false);
    props::DragKind(b);
    props::ParentBiDiMode(b);
    // The resize and docking events are members of TKQCustomEditor; props::as makes them members
    // of TKQEditor for the builder, in the same way that published() does for the model's events.
    b.event(QStringLiteral("OnCanResize"), props::as<E>(&TKQCustomEditor::OnCanResize));
    b.event(QStringLiteral("OnConstrainedResize"), props::as<E>(&TKQCustomEditor::OnConstrainedResize));
    b.event(QStringLiteral("OnDockDrop"), props::as<E>(&TKQCustomEditor::OnDockDrop));
    b.event(QStringLiteral("OnDockOver"), props::as<E>(&TKQCustomEditor::OnDockOver));
    b.event(QStringLiteral("OnEndDock"), props::as<E>(&TKQCustomEditor::OnEndDock));
    b.event(QStringLiteral("OnGetSiteInfo"), props::as<E>(&TKQCustomEditor::OnGetSiteInfo));
    b.event(QStringLiteral("OnStartDock"), props::as<E>(&TKQCustomEditor::OnStartDock));
    b.event(QStringLiteral("OnUnDock"), props::as<E>(&TKQCustomEditor::OnUnDock));
})

void registerEditorClasses()
{
    // Only TKQEditor is registered here, with the class info defined above.
    TClassRegistry::registerClass<TKQEditor>();
}
