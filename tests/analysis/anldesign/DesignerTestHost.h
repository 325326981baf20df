#pragma once
// A stand-in inspector for trying pages on their own: it designs whatever
// window the test gives it, renames by the plain component rule (a refused
// name is put back) and records what pages asked of it.

#include "analysis/anldialogs/FChrtPrm.h"
#include "analysis/anldialogs/FFunMPrm.h"
#include "analysis/anldialogs/FFuncPrm.h"
#include "analysis/anldialogs/FGetFlds.h"
#include "analysis/anldesign/DesignerPage.h"
#include "core/childwin/FChlVoid.h"
#include "platform/classlib/Component.h"

#include <QFont>
#include <QLineEdit>
#include <functional>
#include <memory>

class TInspectorTestHost : public IInspectorHost {
public:
    TFormNVXChildVoid* designed = nullptr;
    bool loading = false;
    int modifiedMarks = 0;
    int reattachCount = 0;
    QString selectedNodeText;
    QStringList databases;
    // What the font dialog answers: nothing (Cancel) when empty.
    std::function<bool(QFont&)> fontAnswer;

    TFormNVXChildVoid* Designed() const override { return designed; }
    bool Loading() const override { return loading; }
    void MarkModified() override { ++modifiedMarks; }
    void RenameFromEdit(TComponent* component, QLineEdit* edit) override
    {
        const QString old = component->Name();
        try {
            component->SetName(edit->text());
        } catch (...) {
            component->SetName(old);
            edit->setText(old);
        }
        selectedNodeText = edit->text();
    }
    void SetSelectedNodeText(const QString& text) override { selectedNodeText = text; }
    TFormFuncParm& FuncParmDialog() override { return make(m_func); }
    TFormFunMParm& FunMParmDialog() override { return make(m_funM); }
    TFormGetFields& GetFieldsDialog() override { return make(m_fields); }
    TFormChartParm& ChartParmDialog() override { return make(m_chart); }
    QStringList ProjectDatabases() const override { return databases; }
    bool ChooseFont(QFont& font) override { return fontAnswer && fontAnswer(font); }
    void Reattach() override { ++reattachCount; }

    // Fills `page` as the inspector does: with the loading flag set.
    void FillPage(TInspectorPage& page, TComponent* component)
    {
        loading = true;
        page.Fill(component);
        loading = false;
    }

private:
    template <class T>
    T& make(std::unique_ptr<T>& dialog)
    {
        if (!dialog)
            dialog = std::make_unique<T>();
        return *dialog;
    }
    std::unique_ptr<TFormFuncParm> m_func;
    std::unique_ptr<TFormFunMParm> m_funM;
    std::unique_ptr<TFormGetFields> m_fields;
    std::unique_ptr<TFormChartParm> m_chart;
};
