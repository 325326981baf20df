// The custom report's editor and runner as the main window reaches them:
// a definition that does not load whole is neither edited nor run, and
// one whose levels were stored under other names is saved back whole.
#include "CustRepFixture.h"

#include "core/childwin/LayerServices.h"
#include "datasets/EnhQuery.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/ScriptedUiService.h"
#include "reports/CustRepServices.h"
#include "reports/FCustRep.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

using namespace custreptest;

namespace {

class CustomReportServicesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterCustomReportServices(services); }

    QByteArray definition(int mode)
    {
        TCustomReport report;
        defineOrdersReport(report, mode + 1);
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        EXPECT_TRUE(report.SaveSettings(out));
        return out.data();
    }
    // Runs `act` on the report dialog once it is shown; `shown` tells
    // whether it was.
    void onDialog(std::function<void(TFormCustomReport&)> act)
    {
        shown = false;
        timer.disconnect();
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, act] {
            if (auto* d = qobject_cast<TFormCustomReport*>(QApplication::activeModalWidget())) {
                shown = true;
                act(*d);
            }
        });
        timer.start(0);
    }

    OrdersDatabase data;
    ScriptedUiService ui{false};
    TUiServiceOverride useUi{ui};
    TLayerServices services;
    bool shown = false;
    QTimer timer; // stops with the test
};

TEST_F(CustomReportServicesTest, ADefinitionThatDoesNotLoadWholeIsNeitherEditedNorRun)
{
    const QByteArray whole = definition(1);
    // Cut inside the detail query (the third component).
    qsizetype at = 2 + qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(whole.constData())) + 6;
    for (int i = 0; i < 2; ++i)
        at += 2 + qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(whole.constData() + at));
    const QByteArray cut = whole.left(at + 40);

    QBuffer stream;
    stream.setData(cut);
    stream.open(QIODevice::ReadWrite);
    QString name = QStringLiteral("Orders"), description;
    ui.acknowledgeMessage(QStringLiteral("the Detail level (QueryDetail)"));
    onDialog([](TFormCustomReport& d) { d.BtnOk->click(); });
    EXPECT_FALSE(services.EditReport(stream, name, description, true));
    EXPECT_FALSE(shown) << "the dialog was opened on what was not read";
    EXPECT_EQ(stream.data(), cut);
    EXPECT_EQ(ui.pendingAnswers(), 0);

    stream.seek(0);
    try {
        services.RunReport(stream);
        ADD_FAILURE() << "the report ran";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains("the Detail level (QueryDetail)")) << e.message().toStdString();
    }
}

TEST_F(CustomReportServicesTest, ALevelStoredUnderAnotherNameIsSavedBackUnderItsOwn)
{
    QByteArray stored = definition(1);
    // The detail query's record names it "QueryDetaiX" (as long as its name).
    const qsizetype at = stored.indexOf(QByteArray("\x09TEnhQuery\x0BQueryDetail"));
    ASSERT_GT(at, 0);
    stored.replace(at + 11, 11, "QueryDetaiX");

    QBuffer stream;
    stream.setData(stored);
    stream.open(QIODevice::ReadWrite);
    QString name = QStringLiteral("Orders"), description;
    onDialog([](TFormCustomReport& d) { d.BtnOk->click(); });
    ASSERT_TRUE(services.EditReport(stream, name, description, true));
    EXPECT_TRUE(shown);
    EXPECT_EQ(stream.data().indexOf("QueryDetaiX"), -1);

    TCustomReport again;
    QString error;
    stream.seek(0);
    EXPECT_TRUE(again.LoadSettings(stream, &error)) << error.toStdString();
    EXPECT_EQ(again.QueryDetail()->DatabaseName(), kDatabase);
    EXPECT_EQ(again.QueryMaster()->DetailQuery(), again.QueryDetail());
    EXPECT_EQ(again.Painters[1]->FieldList()->Count(), 2);
}

} // namespace
