#pragma once
// TFormNVXChildDataForm, a data form: a window that shows and edits the
// rows of one master query (QueryMaster, through DSMaster) in data-aware
// controls that the user lays on PanelClient. A new form carries one
// control of each kind in the hidden PanelControls, the templates a
// designer copies; the main window frees them for a new empty form.
//
// The window is stored whole as a component stream, so its designed
// components are found by name: a form read from a stream has new ones.
//
// QueryMaster.Tag 1 asks for editable data: Prepare opens it live when the
// user may modify data, and read-only otherwise or when the database
// refuses a live result (saying why, once).

#include "core/childwin/FChlVoid.h"

class TDBNavigator;
class TDesignAtRunTime;
class TDataSource;
class TEnhQuery;
class TPanel;
class TPatternPanel;
class TStringHolder;

class TFormNVXChildDataForm : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildDataForm)
public:
    static constexpr int kKindCode = 32;

    explicit TFormNVXChildDataForm(TComponent* owner = nullptr);
    ~TFormNVXChildDataForm() override;

    // --- Designed components (nullptr when the stream has none) ---
    TPatternPanel* PanelBtn() const;
    TDBNavigator* DBNavigator1() const;
    TPatternPanel* PanelClient() const;
    TPanel* PanelControls() const;
    TDataSource* DSMaster() const;
    TEnhQuery* QueryMaster() const;
    TStringHolder* SHInfo() const;
    TDesignAtRunTime* DesignRT() const;

    // Set by the designer while it edits the window: closing is refused.
    bool DesignMode = false;

    void Prepare() override;
    void FormCreate(TObject* sender) override;
    void FormClose(TObject* sender, TCloseAction& action) override;

    // Whether the user may modify data (the main window's answer; none
    // without a main window).
    static bool UserCanModifyData();

private:
    void buildDesign();
    void buildTemplates(TPanel* panelControls);
    void openMaster(TEnhQuery* master);
    template <class T>
    T* find(const char* name) const;
};

// Registers the data form window and what it holds for component streams.
void registerDataFormClasses();
