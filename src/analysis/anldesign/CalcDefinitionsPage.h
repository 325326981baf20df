#pragma once
// What the pages of the two calculators (calculated fields and master
// statistics) share: the list view of the calculator's definitions with
// New, Edit and Delete, each through the calculator's parameter dialog.
//
// The list shows the calculator's parsed definitions. After every change
// the `Functions` lines are written again from that list, so a stored line
// that could not be read (and so has no definition) never moves which line
// an edit or a delete reaches; such a line is dropped at the first change.
// The new lines are made before the old ones are replaced: a definition a
// line cannot hold leaves the calculator as it was and says why.

#include "analysis/anldesign/DesignerPage.h"

class QPushButton;
class QTreeWidget;
class TCustomFunctionCalc;
class TDataSet;
class TDBCalcParm;
class TStringList;

class TCalcDefinitionsPage : public TInspectorPage {
    Q_OBJECT
public:
    QTreeWidget* DefinitionList() const { return m_list; }
    QPushButton* NewButton() const { return m_btnNew; }
    QPushButton* EditButton() const { return m_btnEdit; }
    QPushButton* DeleteButton() const { return m_btnDelete; }

    // The handlers of the three buttons.
    void NewDefinitionClick();
    void EditDefinitionClick();
    void DeleteDefinitionClick();

protected:
    struct Names {
        QString list, listCaption, newButton, newHint, editButton, editHint, deleteButton, deleteHint;
        QStringList columns;
    };
    TCalcDefinitionsPage(IInspectorHost& host, const QString& pageName, const Names& names, QWidget* parent);

    // The list view with its caption and buttons, to be placed by the page.
    QWidget* DefinitionsBox() const { return m_box; }

    // The calculator shown and its definition lines (nullptr when none).
    virtual TCustomFunctionCalc* Calculator() const = 0;
    virtual TStringList* FunctionLines() const = 0;
    virtual TDataSet* SourceDataSet() const = 0;
    // Shows the page's dialog on `parm` (a blank one for a new definition);
    // true, with `parm` changed, on OK.
    virtual bool RunDialog(TDBCalcParm& parm, TDataSet* fieldSource) = 0;
    // The texts of a definition's row.
    virtual QStringList RowTexts(const TDBCalcParm& parm) const = 0;

    // Reads the definitions from the lines again and lists them.
    void LoadDefinitions();
    // Lists the calculator's definitions.
    void FillDefinitionList();

private:
    // Writes the lines of `parms` with `changed` in place of the definition
    // at `index` (appended when index is the count, left out when
    // `changed` is nullptr), then takes it into the parsed list.
    bool storeDefinitions(int index, const TDBCalcParm* changed);
    int selectedRow() const;
    void updateButtons();

    QWidget* m_box = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
};
