/*
 * Implements every IMainServices method with an empty answer: null pointers, false, empty strings,
 * and no change to any list, device or window passed in. A test subclasses it and overrides only
 * the calls it wants to record or answer, while every other service a window asks for stays inert.
 */
#pragma once
// A main window stand-in whose every service does nothing and answers
// "none": tests derive from it and override the services they watch.

#include "core/childwin/MainServices.h"

#include <QString>

class NullMainServices : public IMainServices {
public:
    QMdiArea* MdiArea() const override { return nullptr; }
    void BroadcastNotify(TComponent*, const QString&, const Variant&) override {}
    void StoreChildLayout(TFormNVXChildVoid*, QIODevice&) override {}
    void ShowHelpTopic(const QString&, const QString&) override {}
    void ShowContextHelp(QWidget*) override {}
    TDataSet* FindDataSet(const QString&) override { return nullptr; }
    TFormNVXChildVoid* FindChildByCaption(const QString&) override { return nullptr; }
    bool ObjectNameExists(const QString&, const QString&) override { return false; }
    TFormNVXChildVoid* OpenObjectByCaption(QWidget*, const QString&, bool) override { return nullptr; }
    // Both permission queries answer false, so a test that needs editing or object changes allowed
    // must override them.
    bool CanModifyData() override { return false; }
    bool CanChangeObjects() override { return false; }
    void ExportPrintGrid(TComponent*, QIODevice*, const QString&) override {}
    void EditQueryWithWizard(TDataSet*, bool, bool) override {}
    void ListProjectDatabases(TStringList&) override {}
    void PrependProjectDatabases(TStringList&) override {}
    QString GetLoginFor(const QString&) override { return QString(); }
    bool LoginDatabase(TDatabase*, const QString&) override { return false; }
    void GetTableNames(const QString&, const QString&, bool, bool, TStringList&) override {}
    void ViewFile(const QString&) override {}
    // Unlike every other bool here, both design-done hooks answer true; a test that wants a design
    // refused overrides them.
    bool DataFormDesignDone(TFormNVXChildVoid*, const TDesignOutcome&) override { return true; }
    bool AnalysisDesignDone(TFormNVXChildVoid*, const TDesignOutcome&) override { return true; }
};
