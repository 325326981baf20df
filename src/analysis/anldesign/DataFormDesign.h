#pragma once
// What designing does to a data form apart from its inspector's tree: the
// look of the form while it is designed (and the run-time look given back
// afterwards), and the new controls the inspector's buttons lay on its
// client panel.

#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include "platform/controls/ControlTypes.h"

class TControl;
class TDBGrid;
class TFormNVXChildDataForm;
class TPatternHolder;

// The next multiple of 4 above `value`: (value div 4 + 1) * 4, so 121
// gives 124 and 24 gives 28 (a size on the designer's grid, never smaller).
int NextGridMultiple(int value);

// While designed, the client panel shows the dot grid without a bevel,
// labels and data texts are opaque (so that the grid does not show
// through them) and grids have no scroll bars; End gives the run-time
// look back: the window's own background, a raised bevel, transparent
// labels and each grid's scroll bars as they were.
class TDataFormDesignLook {
public:
    void Begin(TFormNVXChildDataForm& form, TPatternHolder* dots);
    void End(TFormNVXChildDataForm& form);
    // A grid made while designing takes the design look too.
    void AddGrid(TDBGrid& grid);

private:
    std::vector<std::pair<QPointer<TDBGrid>, TScrollStyle>> m_gridBars;
};

// Makes a control of the data form kind `kind` (Label to DBGrid, see
// DataFormKinds.h) named `name` on the form's client panel at 4, 4: a
// label captioned with its name, 16 high, opaque, not sized to its text;
// a data control with width and height brought up to the next multiple
// of 4 (a combo box as a fixed list); a grid as it comes. Nothing (nullptr)
// for another kind.
TControl* MakeDataFormControl(TFormNVXChildDataForm& form, int kind, const QString& name);
