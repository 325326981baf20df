/*
 * Saves and loads projects through the real project code and checks what reaches the file and what
 * comes back. A Workbench ties one TNorvexProject to its own tree and menu, answers password
 * questions from a queue and collects shown messages. projectCipher gives every save, load and
 * helper the same keyed cipher. plainOf removes the cipher and then unpacks, and writeProjectFile
 * packs and then enciphers, so a test can edit or forge the plain bytes between the two. The
 * groups cover round trips, header bytes, rights, passwords, damaged or oversized input and when
 * layouts are written on close.
 */
#include "core/Crypter.h"
#include "core/FastCompress.h"
#include "core/project/NVXPrj.h"
#include "core/project/ProjectSecurity.h"
#include "core/project/UnpackReader.h"
#include "platform/classlib/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <QtEndian>

#include <csignal>
#include <functional>
#include <deque>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Separates a user's password from their rights in a security line, as in NAME=password§rights;
// the MARK line shows that the password part may itself hold '='.
const QChar kSection(0x00A7);

// Members are built in the order they are declared, so the tree and menu exist before the project
// takes their addresses. They are destroyed in reverse order, so the project goes before them.
struct Workbench {
    QTreeWidget tree;
    QMenu menu;
    // Every action the project reports as clicked, in order; MirrorMenuFollowsTheTree reads it
    // after triggering a menu item.
    std::vector<QAction*> clicked;
    TNorvexProject project{&tree, [this](QAction* a) { clicked.push_back(a); }, nullptr, &menu};
    // Replies to the password questions, used front first; std::nullopt stands for the user
    // cancelling.
    std::deque<std::optional<QString>> answers;
    QStringList messages;

    Workbench()
    {
        // A save writes these two values and a load reports them back as FileVersion and
        // FileLanguage; the round trip expects 110 and 2057 again.
        project.ProgramVersion = 110;
        project.ProgramLanguage = 2057;
        // Each question takes exactly one queued answer. An empty queue throws, so a question that
        // no case expected fails the test instead of waiting for input.
        project.AskPassword = [this]() -> std::optional<QString> {
            if (answers.empty())
                throw std::runtime_error("unexpected password question");
            auto a = answers.front();
            answers.pop_front();
            return a;
        };
        // Collects each message the project shows, so tests can count wrong-password notices or
        // find the damaged-layout notice.
        project.ShowMessage = [this](const QString& m) { messages << m; };
    }
};

// Built and keyed on the first call only; the keyed flag stops later calls from keying it again.
// Because every caller gets the same object, the bytes plainOf and writeProjectFile handle use the
// key the project code uses.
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
    // The name holds characters outside ASCII; the round trip checks that they reach the tree text
    // as single cp1252 bytes.
    p.NewProject(QStringLiteral("Sales \u00A7 Caff\u00E8"));
    p.ObjectOfNode(p.Root)->Description = QStringLiteral("The project");
    TTreeNode* db = nullptr;
    auto* dbObject = p.AddObject(p.DataBases, QStringLiteral("Main"), &db);
    // A fatal assertion here leaves fillProject only, and the calling test then goes on with a
    // partly filled project.
    ASSERT_NE(dbObject, nullptr);
    // The explicit length of 18 (16 letters plus 0x00 and 0xFF) keeps the zero byte and the bytes
    // after it. Without the length, the array would end at the zero.
    dbObject->Settings = QByteArray("database stream \x00\xFF", 18);
    dbObject->Layout = QByteArray("Form.State=NORMAL\r\n");
    // Item(0), Item(1) and Item(2) are subfolders that AddObject already created under the new
    // database; the plain-form check shows that the first is Tables.
    auto* table = p.AddObject(db->Item(0), QStringLiteral("Customers \u00E0"), nullptr);
    table->Settings = QByteArray(5000, 'x');
    table->Description = QStringLiteral("Tab \u00A7 desc");
    // A layout of the largest size a load keeps, so the round trip shows that the boundary size
    // survives.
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
    // The walk is held in a std::function so the lambda can call itself for the children. Each
    // line has depth spaces, the text and the image index. Nodes with an object add the
    // description, the settings as hex (so binary bytes compare as text) and only the layout's
    // length.
    std::function<void(TTreeNode*, int)> walk = [&](TTreeNode* n, int level) {
        QString line = QString(level, QLatin1Char(' ')) + n->Text() + QStringLiteral(" img=%1").arg(n->ImageIndex());
        if (auto* o = p.ObjectOfNode(n))
            line += QStringLiteral(" desc=%1 settings=%2 layout=%3")
                        .arg(o->Description, QString::fromLatin1(o->Settings.toHex()), QString::number(o->Layout.size()));
        out << line;
        for (int i = 0; i < n->Count(); ++i)
            walk(n->Item(i), level + 1);
    };
    // The tree's first top-level item is the project root, so the snapshot covers every node.
    walk(asTreeNode(tree.topLevelItem(0)), 0);
    return out;
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives an empty array, and the comparisons that follow then
    // fail.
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
    // Decrypting and unpacking must run in this order, the reverse of writeProjectFile, whose
    // output the program reads.
    QByteArray bytes = readFile(path);
    QBuffer src(&bytes);
    src.open(QIODevice::ReadOnly);
    QBuffer deciphered;
    deciphered.open(QIODevice::WriteOnly);
    projectCipher()->DecryptStream(src, deciphered);
    QBuffer packed;
    // The deciphered bytes become the read-only source of the next stage and are read from the
    // start.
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
    // The plain form is packed before it is enciphered, which is the form LoadProject expects to
    // find on disk.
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
        // The save happens in its own scope, so the loading Workbench starts from a fresh tree,
        // menu and project.
        Workbench w;
        fillProject(w.project);
        ASSERT_TRUE(w.project.SaveProjectAs(path, projectCipher()));
        EXPECT_FALSE(w.project.Modified);
        before = snapshot(w.project, w.tree);
    }
    // Saving writes the layouts into a file beside the project with the same base name and the QVP
    // suffix.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.QVP"))));

    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    EXPECT_EQ(snapshot(w.project, w.tree), before);
    EXPECT_EQ(w.project.Name, QStringLiteral("Sales \u00A7 Caff\u00E8"));
    EXPECT_EQ(w.project.FileVersion, 110);
    EXPECT_EQ(w.project.FileLanguage, 2057);
    // The project has no security lines, so the load asks no password question.
    EXPECT_TRUE(w.answers.empty());

    const QByteArray plain = plainOf(path);
    // 140 bytes cover the version and language (four bytes each) and the 132 reserved bytes that
    // plainHeadAndTree also writes.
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
    // Each reserved position gets its own index as its value, so a byte that is zeroed or moved on
    // resave shows up.
    for (int i = 8; i < 140; ++i)
        plain[i] = char(i);
    writeProjectFile(path, plain);

    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    const QString copy = dir.filePath(QStringLiteral("copy.qvb"));
    ASSERT_TRUE(w.project.SaveProject(copy, projectCipher()));
    // Compares exactly the reserved range, bytes 8 to 139.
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
        // With the last folder deleted and its pointer cleared, the save writes only six folders.
        // The load must add the seventh, empty and under its standard name, and still give Schemes
        // its object.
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
        // 2048 bytes are kept and 2049 are dropped. C, which follows the dropped layout, must
        // still get its own layout, so reading stays in step after a drop.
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
        // AddChild makes a tree node without an object. The save and load must still match R3 at
        // index 2, and the Batches object, to their own records.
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
        // After a failed load no project may be left open.
        EXPECT_FALSE(w.project.IsOpen());
    }
    // A file read with another key, or not packed at all, is refused too.
    TCrypter otherKey;
    // Deciphering with another key turns the file into bytes that cannot be read as a project.
    otherKey.SetKey(QStringLiteral("another key of 25 chars.."));
    Workbench w;
    EXPECT_THROW(w.project.LoadProject(good, &otherKey), EReadError);
    EXPECT_FALSE(w.project.IsOpen());
    // 300 bytes of one value are not a packed stream at all.
    writeFile(bad, QByteArray(300, '\x55'));
    EXPECT_THROW(w.project.LoadProject(bad, projectCipher()), EReadError);
    // A missing file makes LoadProject return false rather than throw.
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
    // The fixed seed makes the noise repeatable. Random bytes hardly pack, so the file stays far
    // past the limit of the old size plus 1000 bytes.
    QRandomGenerator gen(7);
    for (auto& b : noise)
        b = char(gen.bounded(256));
    w.project.AddObject(w.project.Reports, QStringLiteral("Big"), nullptr)->Settings = noise;
    w.project.Modified = true;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = rlim_t(old.size() + 1000);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved_ok = w.project.SaveProjectAs(path, projectCipher());
    // The old limit comes back straight after the save, before any check can stop the test, so
    // later writes are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(saved_ok);
    EXPECT_TRUE(w.project.LastError().contains(QStringLiteral("the disk is full or the write was cut short")))
        << w.project.LastError().toStdString();
    EXPECT_TRUE(w.project.Modified); // nothing was saved
    // The file on disk must still hold exactly the bytes of the earlier save.
    EXPECT_EQ(readFile(path), old);
}

TEST(ProjectFile, ObjectNamesAreUniqueExactlyAndNeedRightThree)
{
    Workbench w;
    w.project.NewProject(QStringLiteral("N"));
    EXPECT_NE(w.project.AddObject(w.project.Reports, QStringLiteral("Report"), nullptr), nullptr);
    // AddObject compares names exactly, so a name that differs only in letter case is a new
    // sibling, while the exact same name is refused.
    EXPECT_NE(w.project.AddObject(w.project.Reports, QStringLiteral("REPORT"), nullptr), nullptr);
    EXPECT_EQ(w.project.AddObject(w.project.Reports, QStringLiteral("Report"), nullptr), nullptr);
    // The root takes no objects of its own.
    EXPECT_EQ(w.project.AddObject(w.project.Root, QStringLiteral("X"), nullptr), nullptr);
    // Rights hold one flag per character; a 0 in the third place refuses both adding and deleting
    // objects.
    w.project.Rights = QStringLiteral("110111");
    EXPECT_EQ(w.project.AddObject(w.project.Reports, QStringLiteral("Other"), nullptr), nullptr);
    EXPECT_FALSE(w.project.DeleteObject(w.project.Reports->Item(0)));
    // A 0 in the fourth place; the layouts-on-close case that uses this string shows that it
    // stands for saving.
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
    // The first database, its Tables folder and the table inside it.
    TTreeNode* table = w.project.DataBases->Item(0)->Item(0)->Item(0);
    QAction* item = w.project.FindMenuItem(table);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), table->Text());
    EXPECT_EQ(item->statusTip(), QStringLiteral("Tab \u00A7 desc"));
    // Triggering the action goes through the click callback the Workbench gave the project, and
    // NodeOfMenuItem maps the action back to its node.
    item->trigger();
    ASSERT_EQ(w.clicked.size(), 1u);
    EXPECT_EQ(TNorvexProject::NodeOfMenuItem(w.clicked[0]), table);

    TTreeNode* added = nullptr;
    w.project.AddObject(w.project.Reports, QStringLiteral("New"), &added);
    EXPECT_NE(w.project.FindMenuItem(added), nullptr);
    // Deleting the database must also remove the menu items of the objects under it.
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
    // These lines are saved with the project and decide what LoadProject asks and grants; a failed
    // assertion here leaves only this helper.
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
    // Legacy values hold the password as text. Matching ignores letter case, and the user name
    // ends at the first '=', so MARK's password is X=Y.
    const QStringList legacy{QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=BOSS"),
                             QStringLiteral("LOCALSAVE=0"), QStringLiteral("LOCALPATH="),
                             QStringLiteral("ANNA=PWD") + kSection + QStringLiteral("10101"),
                             QStringLiteral("MARK=X=Y") + kSection + QStringLiteral("11111")};
    // Values made by HashPassword; matching them also ignores case, as the Boss and anna answers
    // show.
    const QStringList hashed{QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=") + hashedMaster,
                             QStringLiteral("LOCALSAVE=0"), QStringLiteral("LOCALPATH="),
                             QStringLiteral("ANNA=") + hashedUser + kSection + QStringLiteral("01010"),
                             // a line that tries to grant the owner's right
                             QStringLiteral("EVE=EVIL") + kSection + QStringLiteral("111111")};
    // The master password opens as OWNER with six rights. A user gets the rights from their own
    // line. Each wrong answer shows one message before the next question. With CHECKSEC=0 nothing
    // is asked and no user is named.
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
        // The answers must be used up exactly: too few make AskPassword throw and too many are
        // caught by the empty check.
        w.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(w.project.LoadProject(path, projectCipher()), c.opens);
        EXPECT_EQ(w.project.IsOpen(), c.opens);
        EXPECT_TRUE(w.answers.empty());
        EXPECT_EQ(w.messages.size(), c.wrongMessages);
        if (c.opens) {
            EXPECT_EQ(w.project.CurrentUser, c.user);
            EXPECT_EQ(w.project.Rights, c.rights);
            if (!c.user.isEmpty() && c.user != QStringLiteral("OWNER")) {
                // Only the owner may hold the sixth right, even when a user line lists six flags.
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
    ASSERT_TRUE(QDir().mkdir(local));
    // LOCALSAVE and LOCALPATH take effect although CHECKSEC=0 turns the password questions off.
    writeSecuredProject(path, {QStringLiteral("CHECKSEC=0"), QStringLiteral("MASTERPASS="),
                               QStringLiteral("LOCALSAVE=1"), QStringLiteral("LOCALPATH=") + local});
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    EXPECT_TRUE(w.project.LocalSave);
    EXPECT_EQ(w.project.LocalPath, local);
    // The layouts go into the local folder under the project's base name.
    ASSERT_TRUE(w.project.SaveLayouts());
    EXPECT_TRUE(QFile::exists(local + QStringLiteral("/p.QVP")));
}

TEST(ProjectPasswords, LocalFolderIsUsedOnlyWhenItExistsAndIsTheUsers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    const QString beside = dir.filePath(QStringLiteral("p.QVP"));
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    QDir().mkdir(foreign);
    // Running as the superuser, a folder given away belongs to someone else.
    const bool foreignMade = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0
                             && QFileInfo(foreign).ownerId() != uint(geteuid());
    writeSecuredProject(path, {});
    const struct {
        const char* name;
        QString localPath;
        bool skip;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("made/by/file")), false},
        {"missing folder, one level", dir.filePath(QStringLiteral("newfolder")), false},
        {"relative folder", QStringLiteral("relative"), false},
        {"folder of another user", foreign, !foreignMade},
    };
    for (const auto& c : cases) {
        if (c.skip)
            continue;
        SCOPED_TRACE(c.name);
        // The layout file beside the project is removed first, so its presence afterwards shows
        // that this round wrote it.
        QFile::remove(beside);
        Workbench w;
        ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
        w.project.LocalSave = true;
        w.project.LocalPath = c.localPath;
        // A missing, relative or foreign folder gives no local layout folder, and SaveLayouts
        // falls back to the project's own folder.
        EXPECT_EQ(w.project.LocalLayoutFolder(), QString());
        ASSERT_TRUE(w.project.SaveLayouts());
        EXPECT_TRUE(QFile::exists(beside)) << "the layout goes beside the project";
        // The foreign folder exists by construction, so only the other paths are checked for not
        // being created.
        if (c.localPath != foreign)
            EXPECT_FALSE(QFileInfo::exists(c.localPath)) << "nothing is created";
        EXPECT_FALSE(QFile::exists(c.localPath + QStringLiteral("/p.QVP")));
    }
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
    // A single answer: the second load throws if it asks anything, so the master password and
    // rights from the first project must not carry over.
    w.answers = {QStringLiteral("m")};
    ASSERT_TRUE(w.project.LoadProject(secured, projectCipher()));
    ASSERT_TRUE(w.project.LoadProject(open, projectCipher()));
    EXPECT_EQ(w.project.Rights, QStringLiteral("111111"));
    EXPECT_TRUE(w.project.CurrentUser.isEmpty());
}

// --- Hostile files -----------------------------------------------------------

namespace {
// Counts and sizes in the plain form are 32-bit little-endian values, as the header here is built.
QByteArray int32Bytes(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The plain form of a small valid project, up to and without the root
// object's record.
QByteArray plainHeadAndTree()
{
    // Version and language, as the Workbench sets them, then 132 zero reserved bytes: 140 bytes in
    // all.
    QByteArray plain = int32Bytes(110) + int32Bytes(2057) + QByteArray(132, '\0');
    const QByteArray tree("H\r\n\tDataBases\r\n\tData Forms\r\n\tAnalysis Mod.\r\n\tReports\r\n\tBatches\r\n\tSchemes\r\n"
                          "\tEstern Mod.\r\n");
    // Two 32-bit counts, the first zero and the second the length of the tree text, then the tree:
    // the root line and its seven folders, each tab-indented and ending in CRLF.
    plain += int32Bytes(0) + int32Bytes(qint32(tree.size())) + tree;
    return plain;
}
} // namespace

TEST(ProjectHostileFiles, RecordsClaimingMoreThanAProjectHoldsAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.qvb"));
    // The largest plain project a load accepts; the second case claims settings of exactly this
    // size on top of the bytes already read.
    const qint64 max = TNorvexProject::kMaxPlainProjectSize;
    const struct {
        const char* name;
        QByteArray tail; // after the tree
    } cases[] = {
        // A description of 512 MiB, with a few bytes behind the claim.
        {"huge description", int32Bytes(512 << 20) + QByteArray(64, 'x')},
        {"settings just past the limit", int32Bytes(0) + int32Bytes(qint32(max)) + QByteArray(64, 'x')},
        {"negative size", int32Bytes(-5) + QByteArray(64, 'x')},
        // Bytes that are really there: 70 MiB of zeros pack into a file of
        // about 150 KB, which must not be unpacked whole.
        {"settings of 70 MiB", int32Bytes(0) + int32Bytes(70 << 20) + QByteArray(70 << 20, '\0')},
    };
    // Each tail claims more than a project can hold, with only a few bytes behind most claims. The
    // load must refuse it with the damaged-file message and leave no project open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeProjectFile(path, plainHeadAndTree() + c.tail);
        Workbench w;
        try {
            w.project.LoadProject(path, projectCipher());
            ADD_FAILURE() << "the file was read";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The project file is damaged."))) << e.message().toStdString();
        }
        EXPECT_FALSE(w.project.IsOpen());
    }
}

TEST(ProjectHostileFiles, UnpackingStopsAtItsLimit)
{
    // 100 KB of zeros pack into a few hundred bytes.
    QBuffer zeros;
    zeros.setData(QByteArray(100 * 1024, '\0'));
    zeros.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    // 100 KiB of zeros must pack into fewer than 2000 bytes, so the limit check works on a small
    // input.
    ASSERT_GT(TFastCompress().CompressStream(zeros, packed), 0);
    ASSERT_LT(packed.size(), 2000);
    packed.close();
    // The buffer is closed and opened for reading so the readers start at the first packed byte.
    packed.open(QIODevice::ReadOnly);

    TUnpackReader limited(packed, 50 * 1024);
    qint64 total = 0;
    char piece[3000];
    // Reads in 3000-byte pieces until the reader gives nothing more. With a limit of 50 KiB it
    // must stop at or under the limit and report both Failed and LimitPassed.
    for (qint64 n; (n = limited.read(piece, sizeof piece)) > 0;)
        total += n;
    EXPECT_LE(total, 50 * 1024);
    EXPECT_TRUE(limited.Failed());
    EXPECT_TRUE(limited.LimitPassed());

    // Rewinds for a second reader whose limit is exactly the unpacked size. That size passes, so
    // an equal size is within the limit.
    packed.seek(0);
    TUnpackReader whole(packed, 100 * 1024);
    EXPECT_EQ(whole.readAll().size(), 100 * 1024);
    EXPECT_FALSE(whole.Failed());
    EXPECT_TRUE(whole.atEnd());
}

TEST(ProjectHostileFiles, AStoredPasswordWithAnotherIterationCountRefusesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.qvb"));
    const QString ours = ProjectSecurity::HashPassword(QStringLiteral("BOSS"));
    // A stored hash has four fields split by '$'; the second, the iteration count, is swapped for
    // 10000000 and for 1.
    QStringList parts = ours.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    const QString slow = QStringList{parts[0], QStringLiteral("10000000"), parts[2], parts[3]}.join(QLatin1Char('$'));
    const QString fewer = QStringList{parts[0], QStringLiteral("1"), parts[2], parts[3]}.join(QLatin1Char('$'));
    // The program's own hash and a plain legacy value are both accepted as stored values.
    EXPECT_TRUE(ProjectSecurity::IsAcceptableStoredValue(ours));
    EXPECT_TRUE(ProjectSecurity::IsAcceptableStoredValue(QStringLiteral("LEGACY")));
    EXPECT_FALSE(ProjectSecurity::VerifyPassword(QStringLiteral("BOSS"), fewer));

    const QStringList header{QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=") + ours,
                             QStringLiteral("LOCALSAVE=0"), QStringLiteral("LOCALPATH=")};
    // One master line with the slow count and one user line with the low count. Either must make
    // the load throw before any question is asked.
    for (const QStringList& lines :
         {QStringList{QStringLiteral("CHECKSEC=1"), QStringLiteral("MASTERPASS=") + slow, QStringLiteral("LOCALSAVE=0"),
                      QStringLiteral("LOCALPATH=")},
          header + QStringList{QStringLiteral("ANNA=") + fewer + kSection + QStringLiteral("10101")}}) {
        writeSecuredProject(path, lines);
        Workbench w; // no answers: a password question would fail the test
        EXPECT_THROW(w.project.LoadProject(path, projectCipher()), EReadError) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w.project.IsOpen());
    }
}

TEST(ProjectHostileFiles, AnOversizedLayoutFileIsRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    {
        Workbench w;
        w.project.NewProject(QStringLiteral("L"));
        w.project.AddObject(w.project.DataForms, QStringLiteral("A"), nullptr)->Layout = QByteArray("first");
        ASSERT_TRUE(w.project.SaveProjectAs(path, projectCipher()));
    }
    // Two layouts and 4 MB of zeros behind them: more than three records
    // of 2048 bytes can hold.
    QBuffer plain;
    // Three counts, the last the length of "first" (5), then the text and 4 MiB of zeros. This is
    // packed but not enciphered, which is how the test writes a layout file.
    plain.setData(int32Bytes(0) + int32Bytes(0) + int32Bytes(5) + QByteArray("first") + QByteArray(4 << 20, '\0'));
    plain.open(QIODevice::ReadOnly);
    QBuffer packed;
    packed.open(QIODevice::WriteOnly);
    TFastCompress().CompressStream(plain, packed);
    writeFile(dir.filePath(QStringLiteral("p.QVP")), packed.data());

    Workbench w;
    // The project still opens, and exactly one message names the layout file and calls it damaged.
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].contains(QStringLiteral("p.QVP"))) << w.messages[0].toStdString();
    EXPECT_TRUE(w.messages[0].contains(QStringLiteral("damaged")));
}

// --- Layouts on close ----------------------------------------------------------

TEST(ProjectLayoutsOnClose, WrittenOnlyWhileTheyDescribeTheStoredProject)
{
    // Each case saves a fresh project with form A, removes its layout file, reloads it, moves A's
    // layout and applies the change. SaveLayoutsOnClose succeeds every time, but it writes the
    // file only if the tree matches the stored file, that file still exists and the user may save.
    // A rename without the modified flag still stops the write.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.qvb"));
    const QString layouts = dir.filePath(QStringLiteral("p.QVP"));
    const struct {
        const char* name;
        std::function<void(Workbench&)> change;
        bool written;
    } cases[] = {
        {"nothing changed", [](Workbench&) {}, true},
        {"modified and not saved (the answer No)",
         [](Workbench& w) {
             w.project.ObjectOfNode(w.project.DataForms->Item(0))->Settings = "changed";
             w.project.Modified = true;
         },
         false},
        {"an object added and not saved",
         [](Workbench& w) {
             w.project.AddObject(w.project.DataForms, QStringLiteral("B"), nullptr);
             w.project.Modified = true;
         },
         false},
        {"an object renamed without the modified flag",
         [](Workbench& w) { w.project.DataForms->Item(0)->SetText(QStringLiteral("Z")); }, false},
        {"the project file is gone", [&](Workbench&) { QFile::remove(path); }, false},
        {"the user may not save", [](Workbench& w) { w.project.Rights = QStringLiteral("111011"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Workbench w;
            w.project.NewProject(QStringLiteral("L"));
            w.project.AddObject(w.project.DataForms, QStringLiteral("A"), nullptr);
            ASSERT_TRUE(w.project.SaveProjectAs(path, projectCipher()));
        }
        QFile::remove(layouts);
        Workbench w;
        ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
        w.project.ObjectOfNode(w.project.DataForms->Item(0))->Layout = "moved";
        c.change(w);
        EXPECT_TRUE(w.project.SaveLayoutsOnClose());
        EXPECT_EQ(QFile::exists(layouts), c.written);
    }

    // Saving the project makes the new tree the stored one again.
    Workbench w;
    ASSERT_TRUE(w.project.LoadProject(path, projectCipher()));
    w.project.AddObject(w.project.DataForms, QStringLiteral("C"), nullptr);
    // Adding an object makes the tree differ from the stored project, and saving makes it match
    // again.
    EXPECT_FALSE(w.project.LayoutsMatchStoredProject());
    ASSERT_TRUE(w.project.SaveProject(path, projectCipher()));
    EXPECT_TRUE(w.project.LayoutsMatchStoredProject());
}
