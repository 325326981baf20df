// The one set of name rules every dialog and command asks, and renaming a
// database with the tables, queries and windows that name it.
#include "core/MessRes.h"
#include "core/project/NVXPrj.h"
#include "core/project/ObjectNames.h"
#include "platform/classlib/Exceptions.h"

#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct Project {
    QTreeWidget tree;
    QMenu menu;
    TNorvexProject project{&tree, [](QAction*) {}, nullptr, &menu};
    TTreeNode* sales = nullptr;
    TTreeNode* salesTables = nullptr;
    TTreeNode* orders = nullptr;

    Project()
    {
        project.NewProject(QStringLiteral("Shop"));
        project.AddObject(project.DataBases, QStringLiteral("Sales"), &sales);
        for (int i = 0; i < sales->Count(); ++i)
            if (sales->Item(i)->Text() == Msg::FolderTables)
                salesTables = sales->Item(i);
        project.AddObject(salesTables, QStringLiteral("Orders"), &orders)->Settings =
            "caption [Tab] Sales.Orders";
    }
};

// A definition rewritten as a window would write it: its caption names the
// database and object given.
QByteArray retitle(const QByteArray&, bool table, const QString& databaseText, const QString& name)
{
    return (table ? "caption [Tab] " : "caption [Qry] ") + (databaseText + QLatin1Char('.') + name).toLatin1();
}

} // namespace

TEST(ObjectNames, OneRuleForEveryFolder)
{
    Project p;
    struct Case {
        const char* what;
        TTreeNode* folder;
        QString name;
        TTreeNode* self;
        QString problem; // "" when the name is taken; else a part of the refusal
    };
    const std::vector<Case> cases = {
        {"a free name", p.project.DataBases, "Stock", nullptr, ""},
        {"blank", p.project.DataBases, "   ", nullptr, Msg::InvalidName},
        {"a tab", p.project.Reports, "Sum\tup", nullptr, "tabs or line breaks"},
        {"outside the code page", p.project.Reports, QString::fromUtf8("Rapporto \u20ac \u4e2d"), nullptr,
         QString::fromUtf8("\u4e2d")},
        {"a sibling's, in other letters", p.project.DataBases, "SALES", nullptr, Msg::ObjectNameExists},
        {"its own name, renamed in place", p.project.DataBases, "sales", p.sales, ""},
        {"a point in a database", p.project.DataBases, "My.Db", nullptr, "cannot hold a point"},
        {"a point elsewhere", p.salesTables, "dbo.Orders", nullptr, ""},
        {"a table's sibling", p.salesTables, " orders ", nullptr, Msg::ObjectNameExists},
        {"the same name in another folder", p.project.Reports, "Orders", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString problem = ProjectNames::ObjectNameProblem(p.project, c.folder, c.name, c.self);
        if (c.problem.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
    }
}

TEST(ObjectNames, RenamedDatabaseRetitlesItsObjectsUnlessOthersNameThem)
{
    Project p;
    // Only its own table names it: renamed, the table's definition follows.
    EXPECT_EQ(ProjectNames::RenameDatabase(p.project, p.sales, "Store", {}, &retitle), "");
    EXPECT_EQ(p.sales->Text(), "Store");
    EXPECT_EQ(p.project.ObjectOfNode(p.orders)->Settings, "caption [Tab] Store.Orders");

    // A window open on its table, and a report linking it, hold the rename.
    const QString open = "[Tab] Store.Orders";
    QString refused = ProjectNames::RenameDatabase(p.project, p.sales, "Depot", {open, "[Frm] Other"}, &retitle);
    EXPECT_TRUE(refused.contains(open)) << refused.toStdString();
    TTreeNode* report = nullptr;
    p.project.AddObject(p.project.Reports, "Sheet", &report)->Settings = "uses [tab] store.Orders";
    EXPECT_EQ(ProjectNames::ObjectsReferringToDatabase(p.project, p.sales, {}), QStringList{"Sheet"});
    refused = ProjectNames::RenameDatabase(p.project, p.sales, "Depot", {}, &retitle);
    EXPECT_TRUE(refused.contains("Sheet"));
    EXPECT_EQ(p.sales->Text(), "Store");

    // A name the rules refuse changes nothing.
    p.project.DeleteObject(report);
    EXPECT_TRUE(ProjectNames::RenameDatabase(p.project, p.sales, "De.pot", {}, &retitle).contains("point"));
    // A definition that cannot be read leaves every definition as it was.
    const auto unreadable = [](const QByteArray&, bool, const QString&, const QString&) -> QByteArray {
        throw EReadError(QStringLiteral("damaged"));
    };
    EXPECT_TRUE(ProjectNames::RenameDatabase(p.project, p.sales, "Depot", {}, unreadable).contains("damaged"));
    EXPECT_EQ(p.sales->Text(), "Store");
    EXPECT_EQ(p.project.ObjectOfNode(p.orders)->Settings, "caption [Tab] Store.Orders");
}
