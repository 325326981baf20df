#pragma once
// Helpers of the dataset dialog tests: a SQLite table with text, number and
// date fields; a stand-in of the main window's services (an MDI area, the
// files it was asked to show); and a stand-in dataset window that holds a
// query named as dataset windows name theirs.

#include "core/childwin/FChlVoid.h"
#include "core/childwin/MainServices.h"
#include "support/NullMainServices.h"
#include "datasets/EnhQuery.h"
#include "platform/dbengine/Database.h"

#include <QMdiArea>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A SQLite database "DLGTEST" with PEOPLE(NAME VARCHAR, AGE INTEGER,
// BORN DATE, CITY VARCHAR) holding two rows.
class DialogDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A query on PEOPLE from clause lists, not opened; owned by `owner`
    // when given.
    TEnhQuery* makeQuery(TComponent* owner = nullptr);

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TEnhQuery> ownQuery;
};

class FakeMainServices : public NullMainServices {
public:
    FakeMainServices();
    ~FakeMainServices() override;

    QMdiArea area;
    QStringList viewedFiles;
    QString viewError; // ViewFile raises this when set

    QMdiArea* MdiArea() const override { return const_cast<QMdiArea*>(&area); }
    bool CanModifyData() override { return true; }
    void ViewFile(const QString& path) override;
};

// A child window that passes for a dataset window: its class derives from
// the dataset window's class name and it owns a query named "QueryMaster".
class FakeDataSetWindow : public TFormNVXChildVoid {
    QV_CLASS(FakeDataSetWindow)
public:
    explicit FakeDataSetWindow(const QString& caption);
    TEnhQuery* Query() const { return m_query; }

private:
    TEnhQuery* m_query;
};
