#include "core/Crypter.h"
#include "core/FastCompress.h"
#include "core/project/NVXPrj.h"
#include "core/project/ProjectSecurity.h"
#include "platform/classlib/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <sys/resource.h>

namespace {

const QChar kSection(0x00A7);

struct Workbench {
    QTreeWidget tree;
    QMenu menu;
    std::vector<QAction*> clicked;
    TNorvexProject project{&tree, [this](QAction* a) { clicked.push_back(a); }, nullptr, &menu};
    std::deque<std::optional<QString>> answers;
    QStringList messages;

    Workbench()
    {
        project.ProgramVersion = 110;
        project.ProgramLanguage = 2057;
        project.AskPassword = [this]() -> std::optional<QString> {
            if (answers.empty())
                throw std::runtime_error("unexpected password question");
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        project.ShowMessage = [this](const QString& m) { messages << m; };
    }
};

TCrypter* projectCipher()
{
    static TCrypter cipher;
    static bool keyed = false;
    if (!keyed) {
        cipher.SetKey(kDefaultProjectFileKey.toString());
        keyed = true;
    }
    return &cipher;
}

// Fills a project with one object of every kind.
void fillProject(TNorvexProject& p)
{
    p.NewProject(QStringLiteral("Sales \u00A7 Caff\u00E8"));
    p.ObjectOfNode(p.Root)->Description = QStringLiteral("The project");
    TTreeNode* db = nullptr;
    auto* dbObject = p.AddObject(p.DataBases, QStringLiteral("Main"), &db);
    ASSERT_NE(dbObject, nullptr);
    dbObject->Settings = QByteArray("database stream \x00\xFF", 18);
    dbObject->Layout = QByteArray("Form.State=NORMAL\r\n");
    auto* table = p.AddObject(db->Item(0), QStringLiteral("Customers \u00E0"), nullptr);
    table->Settings = QByteArray(5000, 'x');
    table->Description = QStringLiteral("Tab \u00A7 desc");
    table->Layout = QByteArray(TNorvexObject::kMaxLayoutSize, 'L');
    p.AddObject(db->Item(1), QStringLiteral("Orders"), nullptr)->Settings = QByteArray("query");
    p.AddObject(db->Item(2), QStringLiteral("Cleanup"), nullptr)->Settings = QByteArray("script");
    p.AddObject(p.DataForms, QStringLiteral("Entry"), nullptr)->Settings = QByteArray("form");
    p.AddObject(p.Reports, QStringLiteral("Monthly"), nullptr)->Settings = QByteArray("report");
    p.AddObject(p.ExternalModules, QStringLiteral("Tool"), nullptr)->Settings = QByteArray("ext");
}

// Tree text, descriptions, settings and layouts of every node, for comparing.
QStringList snapshot(const TNorvexProject& p, const QTreeWidget& tree)
{
    QStringList out;
    std::function<void(TTreeNode*, int)> walk = [&](TTreeNode* n, int level) {
        QString line = QString(level, QLatin1Char(' ')) + n->Text() + QStringLiteral(" img=%1").arg(n->ImageIndex());
        if (auto* o = p.ObjectOfNode(n))
            line += QStringLiteral(" desc=%1 settings=%2 layout=%3")
                        .arg(o->Description, QString::fromLatin1(o->Settings.toHex()), QString::number(o->Layout.size()));
        out << line;
        for (int i = 0; i < n->Count(); ++i)
            walk(n->Item(i), level + 1);
    };
    walk(asTreeNode(tree.topLevelItem(0)), 0);
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The plain form of a project file written with the test cipher.
QByteArray plainOf(const QString& path)
{
    QByteArray bytes = readFile(path);
    QBuffer src(&bytes);
    src.open(QIODevice::ReadOnly);
    QBuffer deciphered;
    deciphered.open(QIODevice::WriteOnly);
    projectCipher()->DecryptStream(src, deciphered);
    QBuffer packed;
    packed.setData(deciphered.data());
    packed.open(QIODevice::ReadOnly);
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    TFastCompress().DecompressStream(packed, plain);
    return plain.data();
}

// Writes a plain project form as a file the program reads.
void writeProjectFile(const QString& path, const QByteArray& plainBytes)
{
    QBuffer plain;
    plain.setData(plainBytes);
    plain.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    TFastCompress().CompressStream(plain, packed);
    QBuffer src;
    src.setData(packed.data());
    src.open(QIODevice::ReadOnly);
    QBuffer enciphered;
    enciphered.open(QIODevice::WriteOnly);
    projectCipher()->EncryptStream(src, enciphered);
    writeFile(path, enciphered.data());
}

} // namespace

TEST(ProjectFile, RoundTripKeepsTreeObjectsAndLayouts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    QStringList before;
    {
        Workbench w;
        fillProject(w.project);
        ASSERT_TRUE(w.project.SaveProjectAs(path, projectCipher()));
        EXPECT_FALSE(w.project.Modified);
        before = snapshot(w.project, w.tree);
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.QVP"))));

    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    EXPECT_EQ(snapshot(w.project, w.tree), before);
    EXPECT_EQ(w.project.Name, QStringLiteral("Sales \u00A7 Caff\u00E8"));
    EXPECT_EQ(w.project.FileVersion, 110);
    EXPECT_EQ(w.project.FileLanguage, 2057);
    EXPECT_TRUE(w.answers.empty());

    const QByteArray plain = plainOf(path);
    ASSERT_GE(plain.size(), 140);
    EXPECT_EQ(plain.left(8), QByteArray("\x6E\x00\x00\x00\x09\x08\x00\x00", 8));
    // The tree text is the own object's settings: tab-indented lines, cp1252.
    EXPECT_TRUE(plain.contains(QByteArray("Sales \xA7 Caff\xE8\r\n\tDataBases\r\n\t\tMain\r\n\t\t\tTables\r\n")));
}

TEST(ProjectFile, ReservedHeaderBytesAreWrittenBackAsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    {
        Workbench w;
        fillProject(w.project);
        ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
    }
    QByteArray plain = plainOf(path);
    for (int i = 8; i < 140; ++i)
        plain[i] = char(i);
    writeProjectFile(path, plain);

    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    const QString copy = dir.filePath(QStringLiteral("copy.qvb"));
    ASSERT_TRUE(w.project.SaveProject(copy, projectCipher()));
    EXPECT_EQ(plainOf(copy).mid(8, 132), plain.mid(8, 132));
}

TEST(ProjectFile, SixFolderFilesGetAnEmptyExternalModulesFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qvb"));
    {
        Workbench w;
        w.project.NewProject(QStringLiteral("Old"));
        w.project.AddObject(w.project.Schemes, QStringLiteral("S1"), nullptr)->Settings = "scheme";
        delete w.project.ExternalModules;
        w.project.ExternalModules = nullptr;
        ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
    }
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    ASSERT_EQ(w.project.Root->Count(), 7);
    EXPECT_EQ(w.project.ExternalModules->Text(), QStringLiteral("Estern Mod."));
    EXPECT_EQ(w.project.ExternalModules->Count(), 0);
    EXPECT_EQ(w.project.ObjectOfNode(w.project.Schemes->Item(0))->Settings, QByteArray("scheme"));
}

TEST(ProjectFile, LayoutsAboveTheLimitAreDropped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    {
        Workbench w;
        w.project.NewProject(QStringLiteral("L"));
        w.project.AddObject(w.project.DataForms, QStringLiteral("A"), nullptr)->Layout = QByteArray(2048, 'a');
        w.project.AddObject(w.project.DataForms, QStringLiteral("B"), nullptr)->Layout = QByteArray(2049, 'b');
        w.project.AddObject(w.project.DataForms, QStringLiteral("C"), nullptr)->Layout = QByteArray("c");
        ASSERT_TRUE(w.project.SaveProjectAs(path, projectCipher()));
    }
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    EXPECT_EQ(w.project.ObjectOfNode(w.project.DataForms->Item(0))->Layout.size(), 2048);
    EXPECT_TRUE(w.project.ObjectOfNode(w.project.DataForms->Item(1))->Layout.isEmpty());
    EXPECT_EQ(w.project.ObjectOfNode(w.project.DataForms->Item(2))->Layout, QByteArray("c"));
}

TEST(ProjectFile, NodeWithoutObjectKeepsLoadingInStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    {
        Workbench w;
        w.project.NewProject(QStringLiteral("Gap"));
        w.project.AddObject(w.project.Reports, QStringLiteral("R1"), nullptr)->Settings = "one";
        w.project.Reports->AddChild(QStringLiteral("Bare")); // a node that lost its object
        w.project.AddObject(w.project.Reports, QStringLiteral("R3"), nullptr)->Settings = "three";
        w.project.AddObject(w.project.Batches, QStringLiteral("B1"), nullptr)->Settings = "batch";
        ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
    }
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    EXPECT_EQ(w.project.ObjectOfNode(w.project.Reports->Item(2))->Settings, QByteArray("three"));
    EXPECT_EQ(w.project.ObjectOfNode(w.project.Batches->Item(0))->Settings, QByteArray("batch"));
}

TEST(ProjectFile, DamagedAndTruncatedFilesRaiseAndLeaveNoProject)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.qvb"));
    {
        Workbench w;
        fillProject(w.project);
        ASSERT_TRUE(w.project.SaveProject(good, projectCipher()));
    }
    const QByteArray plain = plainOf(good);
    const QString bad = dir.filePath(QStringLiteral("bad.qvb"));
    // Every cut of the plain form, repacked, must fail cleanly.
    for (qsizetype cut = 0; cut < plain.size(); cut += 97) {
        writeProjectFile(bad, plain.left(cut));
        Workbench w;
        EXPECT_THROW(w.project.LoadProject(bad, projectCipher()), EReadError) << "cut at " << cut;
        EXPECT_FALSE(w.project.IsOpen());
    }
    // A file read with another key, or not packed at all, is refused too.
    TCrypter otherKey;
    otherKey.SetKey(QStringLiteral("another key of 25 chars.."));
    Workbench w;
    EXPECT_THROW(w.project.LoadProject(good, &otherKey), EReadError);
    EXPECT_FALSE(w.project.IsOpen());
    writeFile(bad, QByteArray(300, '\x55'));
    EXPECT_THROW(w.project.LoadProject(bad, projectCipher()), EReadError);
    EXPECT_FALSE(w.project.LoadProject(dir.filePath(QStringLiteral("missing.qvb")), projectCipher()));
}

TEST(ProjectFile, FailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    Workbench w;
    w.project.NewProject(QStringLiteral("Small"));
    ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
    const QByteArray old = readFile(path);

    // Grow the project past a file-size limit, so that writing fails.
    QByteArray noise(200000, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (auto& b : noise)
        b = char(gen.bounded(256));
    w.project.AddObject(w.project.Reports, QStringLiteral("Big"), nullptr)->Settings = noise;
    w.project.Modified = true;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = rlim_t(old.size() + 1000);
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ok = w.project.SaveProjectAs(path, projectCipher());
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(saved_ok);
    EXPECT_FALSE(w.project.LastError().isEmpty());
    EXPECT_TRUE(w.project.Modified); // nothing was saved
    EXPECT_EQ(readFile(path), old);
}

TEST(ProjectFile, ObjectNamesAreUniqueExactlyAndNeedRightThree)
{
    Workbench w;
    w.project.NewProject(QStringLiteral("N"));
    EXPECT_NE(w.project.AddObject(w.project.Reports, QStringLiteral("Report"), nullptr), nullptr);
    EXPECT_NE(w.project.AddObject(w.project.Reports, QStringLiteral("REPORT"), nullptr), nullptr);
    EXPECT_EQ(w.project.AddObject(w.project.Reports, QStringLiteral("Report"), nullptr), nullptr);
    EXPECT_EQ(w.project.AddObject(w.project.Root, QStringLiteral("X"), nullptr), nullptr);
    w.project.Rights = QStringLiteral("110111");
    EXPECT_EQ(w.project.AddObject(w.project.Reports, QStringLiteral("Other"), nullptr), nullptr);
    EXPECT_FALSE(w.project.DeleteObject(w.project.Reports->Item(0)));
    w.project.Rights = QStringLiteral("111011");
    EXPECT_FALSE(w.project.SaveProject(QStringLiteral("/nonexistent/x.qvb"), nullptr));
}

TEST(ProjectFile, MirrorMenuFollowsTheTree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    {
        Workbench w;
        fillProject(w.project);
        ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
    }
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    ASSERT_EQ(w.menu.actions().size(), 7);
    TTreeNode* table = w.project.DataBases->Item(0)->Item(0)->Item(0);
    QAction* item = w.project.FindMenuItem(table);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), table->Text());
    EXPECT_EQ(item->statusTip(), QStringLiteral("Tab \u00A7 desc"));
    item->trigger();
    ASSERT_EQ(w.clicked.size(), 1u);
    EXPECT_EQ(TNorvexProject::NodeOfMenuItem(w.clicked[0]), table);

    TTreeNode* added = nullptr;
    w.project.AddObject(w.project.Reports, QStringLiteral("New"), &added);
    EXPECT_NE(w.project.FindMenuItem(added), nullptr);
    w.project.DeleteObject(w.project.DataBases->Item(0));
    EXPECT_EQ(w.project.FindMenuItem(table), nullptr);
}

// --- Passwords -------------------------------------------------------------

namespace {
void writeSecuredProject(const QString& path, const QStringList& securityLines)
{
    Workbench w;
    w.project.NewProject(QStringLiteral("Secure"));
    w.project.AddObject(w.project.Reports, QStringLiteral("R"), nullptr);
    w.project.SecuritySettings.Assign(securityLines);
    ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
}
} // namespace

TEST(ProjectPasswords, TableOfAnswers)
{
    QTemporaryDir dir;
    const QString hashedMaster = ProjectSecurity::HashPassword(QStringLiteral("BOSS"));
    const QString hashedUser = ProjectSecurity::HashPassword(QStringLiteral("ANNA"));
    struct Case {
        const char* name;
        QStringList lines;
        std::vector<std::optional<QString>> answers;
        bool opens;
        QString user;
        QString rights;
        int wrongMessages;
    };
    const QStringList legacy{QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=BOSS"),
                             QStringLiteral("LOCALSAVE=0"), QStringLiteral("LOCALPATH="),
                             QStringLiteral("ANNA=PWD") + kSection + QStringLiteral("10101"),
                             QStringLiteral("MARK=X=Y") + kSection + QStringLiteral("11111")};
    const QStringList hashed{QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=") + hashedMaster,
                             QStringLiteral("LOCALSAVE=0"), QStringLiteral("LOCALPATH="),
                             QStringLiteral("ANNA=") + hashedUser + kSection + QStringLiteral("01010"),
                             // a line that tries to grant the owner's right
                             QStringLiteral("EVE=EVIL") + kSection + QStringLiteral("111111")};
    const Case cases[] = {
        {"legacy master after three wrong", legacy,
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("boss")},
         true, QStringLiteral("OWNER"), QStringLiteral("111111"), 3},
        {"legacy user in any case", legacy, {QStringLiteral("pWd")}, true, QStringLiteral("ANNA"),
         QStringLiteral("10101"), 0},
        {"legacy user whose password holds =", legacy, {QStringLiteral("x=y")}, true, QStringLiteral("MARK"),
         QStringLiteral("11111"), 0},
        {"part of a password is not enough", legacy, {QStringLiteral("PW"), std::nullopt}, false, QString(),
         QString(), 1},
        {"cancel", legacy, {std::nullopt}, false, QString(), QString(), 0},
        {"hashed master", hashed, {QStringLiteral("Boss")}, true, QStringLiteral("OWNER"),
         QStringLiteral("111111"), 0},
        {"hashed user", hashed, {QStringLiteral("anna")}, true, QStringLiteral("ANNA"), QStringLiteral("01010"), 0},
        {"no sixth right from a user line", hashed, {QStringLiteral("evil")}, true, QStringLiteral("EVE"),
         QStringLiteral("11111"), 0},
        {"security off", QStringList{QStringLiteral("CHECKSEC=0"), QStringLiteral("MASTERPASS=BOSS"),
                                     QStringLiteral("LOCALSAVE=1"), QStringLiteral("LOCALPATH=/tmp")},
         {}, true, QString(), QStringLiteral("111111"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("s.qvb"));
        writeSecuredProject(path, c.lines);
        Workbench w;
        w.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(w.project.LoadProject(path, projectCipher()), c.opens);
        EXPECT_EQ(w.project.IsOpen(), c.opens);
        EXPECT_TRUE(w.answers.empty());
        EXPECT_EQ(w.messages.size(), c.wrongMessages);
        if (c.opens) {
            EXPECT_EQ(w.project.CurrentUser, c.user);
            EXPECT_EQ(w.project.Rights, c.rights);
            if (!c.user.isEmpty() && c.user != QStringLiteral("OWNER")) {
                EXPECT_FALSE(w.project.HasRight(6));
            }
        }
    }
}

TEST(ProjectPasswords, SecurityOffStillAppliesLocalSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    const QString local = dir.filePath(QStringLiteral("local"));
    writeSecuredProject(path, {QStringLiteral("CHECKSEC=0"), QStringLiteral("MASTERPASS="),
                               QStringLiteral("LOCALSAVE=1"), QStringLiteral("LOCALPATH=") + local});
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    EXPECT_TRUE(w.project.LocalSave);
    EXPECT_EQ(w.project.LocalPath, local);
    ASSERT_TRUE(w.project.SaveLayouts());
    EXPECT_TRUE(QFile::exists(local + QStringLiteral("/p.QVP")));

    // A local folder whose parent is missing cannot be made: the layout file
    // goes beside the project.
    w.project.LocalPath = dir.filePath(QStringLiteral("no/such/folder"));
    ASSERT_TRUE(w.project.SaveLayouts());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.QVP"))));
}

TEST(ProjectPasswords, UnsecuredProjectAfterSecuredOneAsksNothing)
{
    QTemporaryDir dir;
    const QString secured = dir.filePath(QStringLiteral("s.qvb"));
    const QString open = dir.filePath(QStringLiteral("o.qvb"));
    writeSecuredProject(secured, {QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=M"),
                                  QStringLiteral("LOCALSAVE=0"), QStringLiteral("LOCALPATH=")});
    writeSecuredProject(open, {});
    Workbench w;
    w.answers = {QStringLiteral("m")};
    ASSERT_TRUE(w.project.LoadProject(secured, projectCipher()));
    ASSERT_TRUE(w.project.LoadProject(open, projectCipher()));
    EXPECT_EQ(w.project.Rights, QStringLiteral("111111"));
    EXPECT_TRUE(w.project.CurrentUser.isEmpty());
}
