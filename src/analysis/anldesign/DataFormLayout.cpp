/*
 * Lays out data-bound controls for a data form and finds the field a label should show.
 * CreateFieldControls keeps the dataset fields that exist, sizes one label width from the longest
 * field name, then places each field's label and a control picked by field type. Rows run down the
 * form's client panel and wrap to a new column near the bottom of the given screen height. Sizes
 * and steps are rounded to a 4-pixel grid with NextGridStep. AutoLabelField probes a few points
 * right of a label, then below it, for a windowed control with a DataField property.
 */
#include "analysis/anldesign/DataFormLayout.h"

#include "analysis/dataform/FChlDFrm.h"
#include "components/pattern/PatPanel.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBGrids.h"
#include "datasets/DBImage.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Fields.h"

#include <algorithm>

namespace {

// A row's label stands this much lower than its control, so that their
// texts line up.
constexpr int kLabelDrop = 4;
constexpr int kLabelHeight = 16;
constexpr int kFirstLeft = 4;
constexpr int kFirstTop = 8;
// Room kept below the last row of a column, on the screen and in the form.
constexpr int kScreenMargin = 200;
constexpr int kFormHeightMargin = 60;
constexpr int kFormWidthMargin = 10;
constexpr int kColumnGap = 24;
// How far "Auto" looks beside and below the label.
constexpr int kAutoReach = 9;

template <class T>
TControl* makeBound(TFormNVXChildDataForm& form, TDataSource& source, const QString& field)
{
    // The name is the class name without its first character, numbered by FirstFreeName: a class
    // named "TDBEdit" gives DBEdit1, then DBEdit2 while DBEdit1 is taken.
    auto* control = new T(&form);
    control->SetName(FirstFreeName(form, T::staticClassInfo().name().mid(1)));
    control->SetDataSource(&source);
    control->SetDataField(field);
    return control;
}

// The data control that shows a field of this type.
TControl* makeFieldControl(TFormNVXChildDataForm& form, TDataSource& source, const TField& field)
{
    switch (field.DataType()) {
    case ftBoolean:
        return makeBound<TDBCheckBox>(form, source, field.FieldName());
    case ftMemo:
    case ftFmtMemo:
        return makeBound<TDBMemo>(form, source, field.FieldName());
    case ftGraphic:
        return makeBound<TDBImage>(form, source, field.FieldName());
    default: {
        // AutoSize is turned off so the height CreateFieldControls sets with SetBounds stays as
        // set.
        auto* edit = static_cast<TDBEdit*>(makeBound<TDBEdit>(form, source, field.FieldName()));
        edit->SetAutoSize(false);
        return edit;
    }
    }
}

// Width is characters times (font size - 1), rounded up by NextGridStep: names "Name" and
// "Address" at size 8 give 7 * 7 = 49, which becomes 52.
int labelWidthFor(const QStringList& names, int fontSize)
{
    int widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, int(name.size()) * (fontSize - 1));
    return NextGridStep(widest);
}

std::optional<QString> dataFieldOf(const TControl& control)
{
    // Controls whose class has no readable DataField property yield nothing, so fieldAt moves on
    // to the control beneath them.
    const TPropInfo* prop = control.classInfo().findProperty(QStringLiteral("DataField"));
    if (!prop || !prop->get)
        return std::nullopt;
    return prop->get(control).toString();
}

// The topmost visible windowed control at `point` of `parent` that Auto
// may take: not a grid, and bound to a field.
std::optional<QString> fieldAt(const TWinControl& parent, const QPoint& point)
{
    // Walks the child list from its end, so where several controls cover the point, the last one
    // in the list is tried first.
    for (int i = parent.ControlCount() - 1; i >= 0; --i) {
        TControl* control = parent.Controls(i);
        if (!control->Visible() || !dynamic_cast<TWinControl*>(control) || dynamic_cast<TDBGrid*>(control))
            continue;
        if (!control->BoundsRect().contains(point))
            continue;
        if (std::optional<QString> field = dataFieldOf(*control))
            return field;
    }
    return std::nullopt;
}

} // namespace

int NextGridStep(int value) { return (value / 4 + 1) * 4; }

QString FirstFreeName(const TComponent& owner, const QString& prefix)
{
    // Counts up from 1 until a name is free. This ends because the owner holds finitely many
    // components.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!owner.FindComponent(name))
            return name;
    }
}

TFieldControls CreateFieldControls(TFormNVXChildDataForm& form, TDataSource& source, const QStringList& fields,
                                   int screenHeight)
{
    TFieldControls made;
    TPatternPanel* panel = form.PanelClient();
    TDataSet* dataSet = source.DataSet();
    // Without a client panel or an open dataset nothing is made, and labelWidth stays 0.
    if (!panel || !dataSet)
        return made;
    std::vector<TField*> chosen;
    QStringList names;
    for (const QString& name : fields)
        if (TField* field = dataSet->FindField(name)) {
            chosen.push_back(field);
            names << field->FieldName();
        }
    made.labelWidth = labelWidthFor(names, panel->Font()->Size());
    const int lw = made.labelWidth;

    int x = kFirstLeft;
    int y = kFirstTop;
    int columnWidest = 0;
    // These start at the form's current size less the margins, so the form below only grows when
    // the rows need more room.
    int neededHeight = form.Height() - kFormHeightMargin;
    int neededWidth = form.Width() - kFormWidthMargin;
    for (TField* field : chosen) {
        auto* label = new TLabel(&form);
        label->SetName(FirstFreeName(form, QStringLiteral("Label")));
        label->SetParent(panel);
        label->SetAutoSize(false);
        label->SetTransparent(false);
        label->SetAlignment(taRightJustify);
        label->SetBounds(x, y + kLabelDrop, lw, kLabelHeight);
        label->SetCaption(field->FieldName());
        made.labels.push_back(label);

        TControl* control = makeFieldControl(form, source, *field);
        control->SetParent(panel);
        // The control sits 4 pixels right of its label. Its own default size is rounded up to the
        // grid, so a 121-wide edit becomes 124.
        control->SetBounds(x + lw + 4, y, NextGridStep(control->Width()), NextGridStep(control->Height()));
        made.controls.push_back(control);
        columnWidest = std::max(columnWidest, control->Width());
        neededWidth = std::max(neededWidth, x + lw + control->Width() + kColumnGap);

        // The next row starts on the grid plus 4: from y = 8, a control 21 high gives
        // NextGridStep(29) + 4 = 36.
        y = NextGridStep(y + control->Height()) + 4;
        neededHeight = std::max(neededHeight, y);
        // With screenHeight 768 a new column starts once the next row would begin below 568.
        if (y > screenHeight - kScreenMargin) {
            // Beside the widest control of the column, so that a wide memo
            // above a narrow last edit is not overlapped.
            x += lw + columnWidest + kColumnGap;
            y = kFirstTop;
            columnWidest = 0;
        }
    }
    if (form.Height() < neededHeight + kFormHeightMargin)
        form.SetHeight(neededHeight + kFormHeightMargin);
    if (form.Width() < neededWidth + kFormWidthMargin)
        form.SetWidth(neededWidth + kFormWidthMargin);
    return made;
}

std::optional<QString> AutoLabelField(const TControl& label)
{
    const TWinControl* parent = label.Parent();
    if (!parent)
        return std::nullopt;
    const int l = label.Left(), t = label.Top(), w = label.Width(), h = label.Height();
    // First pass: nine points from 1 pixel past the label's right edge at its middle height. A
    // label at left 10, width 60 probes x = 71 to 79.
    for (int i = 0; i < kAutoReach; ++i)
        if (std::optional<QString> field = fieldAt(*parent, QPoint(l + w + 1 + i, t + h / 2)))
            return field;
    // Second pass, only when nothing lies to the right: nine points from 1 pixel below the label
    // at its middle width.
    for (int i = 0; i < kAutoReach; ++i)
        if (std::optional<QString> field = fieldAt(*parent, QPoint(l + w / 2, t + h + 1 + i)))
            return field;
    return std::nullopt;
}
