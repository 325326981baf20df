#pragma once
// The property pages of the module and data form inspectors. An inspector
// shows a tree of the designed window's components and, beside it, one
// page for the selected node. A page is filled from its component while the
// inspector's loading flag is set (so that filling writes nothing back);
// afterwards each change of one of its controls writes at once into the
// component.
//
// Pages know their inspector only through IInspectorHost, and inspectors
// find their pages by name in a registry ("TabSQuery" of
// "TFormANLObjInspect"), so each page lives in a file of its own and can be
// tried with a stand-in host.

#include <QStringList>
#include <QWidget>
#include <functional>

class QFont;
class QLineEdit;
class TComponent;
class TFormChartParm;
class TFormFuncParm;
class TFormFunMParm;
class TFormGetFields;
class TFormNVXChildVoid;

// What a page needs of the inspector that shows it.
class IInspectorHost {
public:
    virtual ~IInspectorHost() = default;

    // The window under design (an analysis module or a data form); nullptr
    // when none is attached.
    virtual TFormNVXChildVoid* Designed() const = 0;
    // Whether a page is being filled: change handlers then write nothing.
    virtual bool Loading() const = 0;
    // Marks the designed window modified.
    virtual void MarkModified() = 0;
    // The rule of every name edit: the edit's text is cleaned of the
    // characters a name may not hold, `component` takes it (a name that is
    // refused is put back in the component and the edit, silently), and
    // the selected node shows the edit's text.
    virtual void RenameFromEdit(TComponent* component, QLineEdit* edit) = 0;
    // Gives the selected node another text (a sheet's title).
    virtual void SetSelectedNodeText(const QString& text) = 0;
    // The parameter dialogs that all pages share.
    virtual TFormFuncParm& FuncParmDialog() = 0;
    virtual TFormFunMParm& FunMParmDialog() = 0;
    virtual TFormGetFields& GetFieldsDialog() = 0;
    virtual TFormChartParm& ChartParmDialog() = 0;
    // The names of the project's databases (read when the inspector was made).
    virtual QStringList ProjectDatabases() const = 0;
    // The font dialog on `font`; true (and `font` changed) on OK.
    virtual bool ChooseFont(QFont& font) = 0;
    // Lets go of the designed window and takes it again: the tree is built
    // anew and every control is put under design (after controls were made
    // outside the inspector's own buttons).
    virtual void Reattach() = 0;
    // The object's name edit changed: the designed window's caption and the
    // root node follow it (not while loading).
    virtual void ObjectNameEdited() {}
};

class TInspectorPage : public QWidget {
    Q_OBJECT
public:
    // `pageName` is the page's published name ("TabSQuery").
    TInspectorPage(IInspectorHost& host, const QString& pageName, QWidget* parent = nullptr);

    // Shows `component` (nullptr: the page is emptied). Called with the
    // host's loading flag set.
    virtual void Fill(TComponent* component) = 0;
    // The component shown (nullptr when none).
    TComponent* Component() const { return m_component; }

protected:
    IInspectorHost& Host() const { return m_host; }
    // Whether a change handler may write into the component.
    bool Writable() const { return m_component && !m_host.Loading(); }
    void SetComponent(TComponent* component) { m_component = component; }

private:
    IInspectorHost& m_host;
    TComponent* m_component = nullptr;
};

using TInspectorPageFactory = std::function<TInspectorPage*(IInspectorHost& host, QWidget* parent)>;

// Makes `pageName` of the inspector class `inspector` ("TFormANLObjInspect",
// "TFormDFRObjInspect") with `factory`; a second registration replaces the
// first.
void RegisterInspectorPage(const QString& inspector, const QString& pageName, TInspectorPageFactory factory);
// The page's factory, or an empty function when none is registered (the
// inspector then shows its empty page).
TInspectorPageFactory InspectorPageFactory(const QString& inspector, const QString& pageName);
// The names of the pages registered for `inspector`, sorted.
QStringList InspectorPageNames(const QString& inspector);
