#pragma once
// The automatic layout tools of the data form inspector.
//
// "Create Controls" lays a caption label and a data control for each chosen
// field of the master data source on the form's client panel, one row per
// field, starting a new column when a row would come too close to the
// bottom of the screen, and grows the form to show them. The screen height
// is given, so the layout does not depend on the machine it runs on.
//
// "Auto" gives a label the field of the data control beside it or below it.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TComponent;
class TControl;
class TDataSource;
class TFormNVXChildDataForm;
class TLabel;

// The next multiple of 4 above `value` (a size already on the grid still
// grows by 4, as the designer's grid rounds new controls).
int NextGridStep(int value);

// The first of prefix1, prefix2, ... that no component of `owner` has
// (names compared without regard to letter case, as components compare them).
QString FirstFreeName(const TComponent& owner, const QString& prefix);

struct TFieldControls {
    std::vector<TLabel*> labels;
    std::vector<TControl*> controls; // one per field, beside its label
    int labelWidth = 0;
};

// Makes the label and the data control of each of `fields` (names of the
// source's dataset; unknown names are skipped) on the form's PanelClient,
// bound to `source`. A new column starts when a row ends lower than
// `screenHeight` - 200. The form grows (never shrinks) to hold the rows.
TFieldControls CreateFieldControls(TFormNVXChildDataForm& form, TDataSource& source, const QStringList& fields,
                                   int screenHeight);

// The data field of the first windowed control, other than a grid, found
// just right of `label` (at its middle height) or else just below it (at
// its middle width), disabled controls included; nothing when none is.
std::optional<QString> AutoLabelField(const TControl& label);
