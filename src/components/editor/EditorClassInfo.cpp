// The published properties of the editor component, in stream order.
#include "components/editor/KQEditor.h"
#include "platform/classlib/ClassInfo.h"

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
    static const TEnumInfo info{QStringLiteral("TSelBlockFormat"),
                                {QStringLiteral("bfInclusive"), QStringLiteral("bfLine"),
                                 QStringLiteral("bfColumn"), QStringLiteral("bfNonInclusive")}};
    return info;
}

QV_DEFINE_CLASS_NOPROPS(TKQCustomEditor, TComponent)

namespace {
// Event members are declared in the model; the builder wants members of the
// published class itself.
template <class... Args>
TEvent<Args...> TKQEditor::*published(TEvent<Args...> TEditorModel::*member)
{
    return static_cast<TEvent<Args...> TKQEditor::*>(member);
}
} // namespace

QV_DEFINE_CLASS(TKQEditor, TKQCustomEditor, [](TClassBuilder<TKQEditor>& b) {
    using E = TKQEditor;
    b.template enumeration<TEditorBorderStyle>(QStringLiteral("BorderStyle"), E::borderStyleNames(),
                                               &E::BorderStyle, &E::SetBorderStyle, TEditorBorderStyle::bsSingle);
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
    b.event(QStringLiteral("OnGetLineAttr"), published(&TEditorModel::OnGetLineAttr));
    b.event(QStringLiteral("OnChangeStatus"), published(&TEditorModel::OnChangeStatus));
    b.event(QStringLiteral("OnScroll"), published(&TEditorModel::OnScroll));
    b.event(QStringLiteral("OnResize"), published(&TEditorModel::OnResize));
    b.event(QStringLiteral("OnChange"), published(&TEditorModel::OnChange));
    b.event(QStringLiteral("OnSelectionChange"), published(&TEditorModel::OnSelectionChange));
    b.event(QStringLiteral("OnDblClick"), published(&TEditorModel::OnDblClick));
    b.event(QStringLiteral("OnKeyDown"), published(&TEditorModel::OnKeyDown));
    b.event(QStringLiteral("OnKeyPress"), published(&TEditorModel::OnKeyPress));
    b.event(QStringLiteral("OnKeyUp"), published(&TEditorModel::OnKeyUp));
    b.event(QStringLiteral("OnMouseDown"), published(&TEditorModel::OnMouseDown));
    b.event(QStringLiteral("OnMouseMove"), published(&TEditorModel::OnMouseMove));
    b.event(QStringLiteral("OnMouseUp"), published(&TEditorModel::OnMouseUp));
    // Window properties that the editor keeps itself; the others (Align,
    // Anchors, bounds ...) come with the class library's control layer.
    b.intIdent(QStringLiteral("Color"), colorIdentMap(), &E::Color, &E::SetColor, clWindow);
    b.template object<TFont>(QStringLiteral("Font"), &E::Font);
    b.boolean(QStringLiteral("Ctl3D"), &E::Ctl3D, &E::SetCtl3D, true);
    b.boolean(QStringLiteral("Enabled"), &E::Enabled, &E::SetEnabled, true);
    b.boolean(QStringLiteral("TabStop"), &E::TabStop, &E::SetTabStop, true);
})

void registerEditorClasses()
{
    TClassRegistry::registerClass<TKQEditor>();
}
