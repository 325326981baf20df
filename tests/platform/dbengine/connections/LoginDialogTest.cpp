// The database login: asked through the UI service when the server wants a
// password, cancelled cleanly, and never written anywhere.

#include "PgServer.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/QtUiService.h"
#include "platform/classlib/ScriptedUiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Registration.h"
#include "platform/dbengine/Session.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A database of the test server with no password given, asking for a login.
void configure(TDatabase& d, const QString& name)
{
    // With no password given, LoginPrompt lets the database turn to the UI service for one when it
    // opens.
    PgServer::configure(d, name, QString());
    d.SetLoginPrompt(true);
}

TEST(PgLoginDialog, TheUserIsAskedOnceAndThePasswordIsKeptInMemoryOnly)
{
    REQUIRE_PG_SERVER();
    // The classes are registered so that WriteComponentRes can stream the database below.
    registerDbEngineClasses();
    ScriptedUiService ui;
    // The script holds one login answer; pendingAnswers drops to zero once Open has used it.
    ui.answerLogin(PgServer::user(), PgServer::password(), QStringLiteral("PGLOGIN_OK"));
    // While this object lives, UI calls go to the scripted service.
    TUiServiceOverride use(ui);
    TDatabase db;
    configure(db, QStringLiteral("PGLOGIN_OK"));
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(ui.pendingAnswers(), 0);
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].kind, ScriptedUiService::Kind::Login);
    // The question names the database the login is for.
    EXPECT_EQ(ui.questions()[0].text, QStringLiteral("PGLOGIN_OK"));
    EXPECT_EQ(ui.questions()[0].userName, PgServer::user());
    // The run remembers the login: no second question.
    db.Close();
    // Opening again after Close asks nothing, so the question count stays at one.
    db.Open();
    EXPECT_EQ(ui.questions().size(), 1u);
    // Neither the parameters nor the stored component hold the password.
    EXPECT_TRUE(db.Params()->Values(QStringLiteral("PASSWORD")).isEmpty());
    // The streamed component is searched for the password's bytes; finding them fails the test.
    const QByteArray stored = WriteComponentRes(QString(), &db);
    EXPECT_FALSE(stored.contains(PgServer::password().toUtf8()));
}

TEST(PgLoginDialog, CancelAndAWrongPasswordLeaveTheDatabaseUnconnected)
{
    REQUIRE_PG_SERVER();
    ScriptedUiService ui;
    // The three answers are used in order by the three Opens below: cancel, then a wrong password,
    // then the right one.
    ui.cancelLogin().answerLogin(PgServer::user(), QStringLiteral("wrong")).answerLogin(PgServer::user(), PgServer::password());
    TUiServiceOverride use(ui);
    TDatabase db;
    configure(db, QStringLiteral("PGLOGIN_CANCEL"));
    try {
        db.Open();
        FAIL() << "connected after Cancel";
    } catch (const EDatabaseError& e) {
        // Cancel ends Open with an EDatabaseError whose message starts with Login cancelled.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Login cancelled"))) << e.what();
    }
    EXPECT_FALSE(db.Connected());
    try {
        db.Open();
        FAIL() << "connected with a wrong password";
    } catch (const EDatabaseError& e) {
        // The wrong password reaches the server, and its refusal comes back as the message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("password authentication failed"))) << e.what();
    }
    EXPECT_FALSE(db.Connected());
    // A failed login is not remembered: the user is asked again.
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST(PgLoginDialog, AHandlerOrAGivenPasswordAsksNothing)
{
    REQUIRE_PG_SERVER();
    ScriptedUiService ui; // any question throws
    TUiServiceOverride use(ui);
    TDatabase handled;
    configure(handled, QStringLiteral("PGLOGIN_HANDLER"));
    // OnLogin puts PASSWORD into the login list itself, so no question is needed.
    handled.OnLogin = [](TDatabase*, TStringList* login) {
        login->SetValues(QStringLiteral("PASSWORD"), PgServer::password());
    };
    handled.Open();
    EXPECT_TRUE(handled.Connected());
    TDatabase given;
    configure(given, QStringLiteral("PGLOGIN_GIVEN"));
    // A password already in Params also skips the prompt.
    given.Params()->Add(QStringLiteral("PASSWORD=") + PgServer::password());
    given.Open();
    EXPECT_TRUE(given.Connected());
    EXPECT_TRUE(ui.questions().empty());
    // No question and no recorded failure: neither database touched the UI.
    EXPECT_TRUE(ui.failures().isEmpty());
    // With nothing scripted the question itself fails the test's call.
    TDatabase unscripted;
    configure(unscripted, QStringLiteral("PGLOGIN_UNSCRIPTED"));
    // With no answer scripted, the scripted service throws EUnexpectedUiCall out through Open.
    EXPECT_THROW(unscripted.Open(), EUnexpectedUiCall);
}

TEST(LoginDialog, TheQtDialogShowsTheDatabaseAndMasksThePassword)
{
    QtUiService service;
    bool seen = false;
    // A zero-delay timer fires only once loginDialog's modal loop runs, so the dialog exists when
    // the lambda looks for it.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Database Login"));
        // The dialog offers neither maximize nor minimize.
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        auto* database = dialog->findChild<QLabel*>(QStringLiteral("LabelDatabase"));
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("EditUserName"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("EditPassword"));
        ASSERT_TRUE(database && user && password);
        EXPECT_TRUE(database->text().contains(QStringLiteral("SALES")));
        EXPECT_EQ(user->text(), QStringLiteral("anna"));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        user->setText(QStringLiteral("bob"));
        password->setText(QStringLiteral("s3cret"));
        // Invoking accept closes the dialog as if OK were pressed, so loginDialog returns the
        // edited user name and password.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    auto login = service.loginDialog(QStringLiteral("SALES"), QStringLiteral("anna"));
    EXPECT_TRUE(seen);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->userName, QStringLiteral("bob"));
    EXPECT_EQ(login->password, QStringLiteral("s3cret"));

    // Rejecting the dialog is the cancel path, and loginDialog then returns an empty optional.
    QTimer::singleShot(0, [] { QMetaObject::invokeMethod(QApplication::activeModalWidget(), "reject"); });
    EXPECT_FALSE(service.loginDialog(QStringLiteral("SALES"), QString()).has_value());
}

} // namespace
