/*
 * Builds the sample shop database in SQLite and fills it with generated rows. WriteSampleDatabase
 * checks the sizes and writes into a ".part" file beside the target. Inside one transaction it
 * runs createTables and then fillTables, which draw names, cities and prices from the fixed tables
 * above through one seeded generator. The part file is renamed over the target only after commit
 * and close, and any failure rolls back and deletes it.
 */
#include "sample/SampleDatabase.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Driver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <random>

namespace {

const std::array<const char*, 24> kFirstNames = {
    "Anna", "Bruno", "Carla", "David", "Elena", "Felix", "Greta", "Hugo", "Ines", "Jonas", "Klara", "Luca",
    "Marta", "Nils", "Olga", "Paul", "Rosa", "Sven", "Tina", "Umberto", "Vera", "Walter", "Xenia", "Yann"};
const std::array<const char*, 20> kLastNames = {
    "Adler", "Berg", "Costa", "Dahl", "Eriksen", "Ferri", "Gallo", "Hansen", "Iversen", "Jensen",
    "Keller", "Lund", "Moretti", "Nagel", "Olsen", "Park", "Quinn", "Rossi", "Sato", "Vogel"};
struct TCity {
    const char* city;
    const char* country;
};
const std::array<TCity, 12> kCities = {{{"Oslo", "Norway"},     {"Bergen", "Norway"},     {"Milan", "Italy"},
                                        {"Turin", "Italy"},     {"Lyon", "France"},       {"Paris", "France"},
                                        {"Hamburg", "Germany"}, {"Munich", "Germany"},    {"Leeds", "United Kingdom"},
                                        {"York", "United Kingdom"}, {"Porto", "Portugal"}, {"Lisbon", "Portugal"}}};
// Each category pairs six item names with the lowest price its products get; fillTables adds up to
// 39.99 to it.
struct TCategory {
    const char* name;
    std::array<const char*, 6> items;
    double basePrice;
};
const std::array<TCategory, 5> kCategories = {{
    {"Books", {"Atlas", "Cookbook", "Novel", "Dictionary", "Guide", "Poems"}, 14.0},
    {"Garden", {"Spade", "Rake", "Hose", "Planter", "Shears", "Seeds"}, 9.0},
    {"Kitchen", {"Kettle", "Pan", "Knife", "Grater", "Teapot", "Bowl"}, 19.0},
    {"Office", {"Stapler", "Notebook", "Lamp", "Binder", "Pen", "Desk Tray"}, 6.0},
    {"Toys", {"Kite", "Puzzle", "Yo-yo", "Blocks", "Train", "Marbles"}, 11.0},
}};
// The empty first entry gives the first thirty products plain names, and each later round of
// thirty takes the next prefix.
const std::array<const char*, 4> kEditions = {"", "Deluxe ", "Mini ", "Classic "};
const std::array<const char*, 4> kStatuses = {"Delivered", "Shipped", "Packed", "New"};

DbParam text(const QString& value)
{
    return DbParam{Variant(value), ftString};
}
DbParam integer(int value)
{
    return DbParam{Variant(value), ftInteger};
}
DbParam money(double value)
{
    return DbParam{Variant(value), ftFloat};
}

// "INSERT INTO table VALUES (?1, ?2, ...)" in the driver's own placeholders.
QString insertInto(DbConnection& connection, const QString& table, int columns)
{
    QStringList marks;
    // Placeholders are numbered from 1, so four columns give four marks numbered 1 to 4, in
    // whatever form the driver's placeholder returns.
    for (int i = 1; i <= columns; ++i)
        marks << connection.placeholder(i);
    return QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QStringLiteral(", ")));
}

// Tables are created so that each REFERENCES clause names a table that already exists, and the two
// indexes cover the keys the project's detail links follow: orders by customer, lines by order.
void createTables(TDatabase& db)
{
    db.Execute(QStringLiteral("CREATE TABLE CUSTOMERS (CUST_ID INTEGER PRIMARY KEY, NAME VARCHAR(40) NOT NULL, "
                              "CITY VARCHAR(30), COUNTRY VARCHAR(30), EMAIL VARCHAR(60))"));
    db.Execute(QStringLiteral("CREATE TABLE PRODUCTS (PRODUCT_ID INTEGER PRIMARY KEY, NAME VARCHAR(40) NOT NULL, "
                              "CATEGORY VARCHAR(20), PRICE NUMERIC(10,2))"));
    db.Execute(QStringLiteral("CREATE TABLE ORDERS (ORDER_ID INTEGER PRIMARY KEY, CUST_ID INTEGER NOT NULL "
                              "REFERENCES CUSTOMERS, ORDER_DATE DATE, STATUS VARCHAR(12))"));
    db.Execute(QStringLiteral("CREATE TABLE ORDER_LINES (LINE_ID INTEGER PRIMARY KEY, ORDER_ID INTEGER NOT NULL "
                              "REFERENCES ORDERS, PRODUCT_ID INTEGER NOT NULL REFERENCES PRODUCTS, "
                              "QUANTITY INTEGER, PRICE NUMERIC(10,2))"));
    db.Execute(QStringLiteral("CREATE INDEX ORDERS_CUST ON ORDERS (CUST_ID)"));
    db.Execute(QStringLiteral("CREATE INDEX ORDER_LINES_ORDER ON ORDER_LINES (ORDER_ID)"));
}

void fillTables(TDatabase& db, const TSampleSize& size)
{
    // Every value below comes from this one generator in a fixed sequence of draws, so adding,
    // removing or reordering a pick changes every row made after it.
    std::mt19937 random(20240611u);
    // pick(n) gives 0 to n-1; n is never zero here because WriteSampleDatabase demands at least
    // one customer, product and order.
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    DbConnection& connection = db.connection();

    const QString customer = insertInto(connection, kSampleCustomers, 5);
    for (int id = 1; id <= size.customers; ++id) {
        const QString first = QString::fromLatin1(kFirstNames[size_t(pick(int(kFirstNames.size())))]);
        const QString last = QString::fromLatin1(kLastNames[size_t(pick(int(kLastNames.size())))]);
        const TCity& city = kCities[size_t(pick(int(kCities.size())))];
        // The id in the e-mail keeps addresses distinct when two customers draw the same first and
        // last name.
        db.Execute(customer, {integer(id), text(first + QLatin1Char(' ') + last), text(QString::fromLatin1(city.city)),
                              text(QString::fromLatin1(city.country)),
                              text(QStringLiteral("%1.%2%3@example.com").arg(first.toLower(), last.toLower()).arg(id))});
    }

    // Indexed by product id, so slot 0 stays unused; order lines copy the price of the product
    // they name from here.
    std::vector<double> prices(size_t(size.products) + 1);
    const QString product = insertInto(connection, kSampleProducts, 4);
    for (int id = 1; id <= size.products; ++id) {
        // The indices count through category, then item, then edition: id 37 gives 36 % 5 = 1
        // Garden, (36 / 5) % 6 = 1 Rake and (36 / 30) % 4 = 1 Deluxe, so "Deluxe Rake 37"; the id
        // suffix keeps names unique once the combinations repeat.
        const TCategory& category = kCategories[size_t((id - 1) % int(kCategories.size()))];
        const int item = ((id - 1) / int(kCategories.size())) % int(category.items.size());
        const int edition = ((id - 1) / int(kCategories.size() * category.items.size())) % int(kEditions.size());
        const QString name = QString::fromLatin1(kEditions[size_t(edition)]) + QString::fromLatin1(category.items[size_t(item)])
                             + QStringLiteral(" %1").arg(id);
        // pick(4000) / 100.0 adds 0.00 to 39.99 and the rounding keeps two decimals, so a Garden
        // product costs 9.00 to 48.99.
        prices[size_t(id)] = std::round((category.basePrice + pick(4000) / 100.0) * 100.0) / 100.0;
        db.Execute(product, {integer(id), text(name), text(QString::fromLatin1(category.name)), money(prices[size_t(id)])});
    }

    // Orders over the last three years; every order gets at least one line
    // and the rest are spread at random.
    const QDate first(2022, 1, 1);
    const QString order = insertInto(connection, kSampleOrders, 4);
    for (int id = 1; id <= size.orders; ++id) {
        // Dates spread evenly over 1095 days: with 25000 orders, id 1 lands on day 0 and id 25000
        // on day 1095; qint64 keeps id * 1095 from overflowing int.
        const QDate date = first.addDays(qint64(id) * 1095 / size.orders);
        // Orders before day 1000 are all Delivered, and only later ones draw from the four
        // statuses, so the New orders the report lists are recent.
        const int status = date < first.addDays(1000) ? 0 : pick(int(kStatuses.size()));
        db.Execute(order, {integer(id), integer(1 + pick(size.customers)), text(date.toString(Qt::ISODate)),
                           text(QString::fromLatin1(kStatuses[size_t(status)]))});
    }

    const QString line = insertInto(connection, kSampleOrderLines, 5);
    // orderOfLine walks 1 to size.orders over the first size.orders lines, which gives every order
    // at least one line.
    int orderOfLine = 1;
    for (int id = 1; id <= size.orderLines; ++id) {
        // The first lines go one to each order in turn, the rest at random,
        // so lines of one order are spread as a shop's would be.
        const int orderId = id <= size.orders ? orderOfLine++ : 1 + pick(size.orders);
        const int productId = 1 + pick(size.products);
        db.Execute(line, {integer(id), integer(orderId), integer(productId), integer(1 + pick(5)),
                          money(prices[size_t(productId)])});
    }
}

} // namespace

void WriteSampleDatabase(const QString& file, const TSampleSize& size)
{
    // The order lines are dealt one per order first, so fewer lines than orders is refused along
    // with an empty customer, product or order count.
    if (size.customers < 1 || size.products < 1 || size.orders < 1 || size.orderLines < size.orders)
        throw EInvalidOperation(QStringLiteral("The sample needs customers, products and at least one line an order."));
    const QFileInfo target(file);
    if (!QDir().mkpath(target.absolutePath()))
        throw EWriteError(QStringLiteral("The folder %1 cannot be made.").arg(target.absolutePath()));
    const QString part = file + QStringLiteral(".part");
    // Leftovers of an earlier failed run, including SQLite's write-ahead and shared-memory files,
    // are removed so the new database starts empty.
    for (const QString& leftover : {part, part + QStringLiteral("-wal"), part + QStringLiteral("-shm")})
        QFile::remove(leftover);
    {
        // The block ends the connection before the rename, so the part file is no longer held
        // open.
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("QuarvelSampleWriter"));
        db.SetDriverName(QStringLiteral("SQLITE"));
        db.SetLoginPrompt(false);
        db.SetCreateIfMissing(true);
        db.Params()->Add(QStringLiteral("DATABASE NAME=") + part);
        db.Open();
        try {
            // One transaction, and one prepared statement per table (the
            // driver keeps them by their text).
            db.StartTransaction();
            createTables(db);
            fillTables(db, size);
            db.Commit();
        } catch (...) {
            if (db.InTransaction())
                db.Rollback();
            db.Close();
            QFile::remove(part);
            throw;
        }
        db.Close();
    }
    // QFile::rename does not replace an existing file, so the old database goes first, and its
    // side files with it, so none is left beside the new one.
    QFile::remove(file);
    for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + side);
    if (!QFile::rename(part, file))
        throw EWriteError(QStringLiteral("The sample database cannot be written as %1.").arg(file));
}
