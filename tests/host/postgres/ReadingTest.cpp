// Tables of a server of the tests' own.

#include "host/postgres/PostgresHost.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <thread>

namespace orvane {

namespace {

using testing::Host;

class PostgresReadingTest : public testing::PostgresHost {};

/// What stands in the server, and what we show of it.
struct Value {
    const char* type;
    const char* literal;
    const char* shown;
};

constexpr Value values[] = {
    {"bool", "true", "1"},
    {"bool", "null", "NULL"},
    {"int2", "-32768", "-32768"},
    {"int4", "2147483647", "2147483647"},
    {"int8", "-9223372036854775808", "-9223372036854775808"},
    {"oid", "4294967295", "4294967295"},
    {"float4", "0.5", "0.5"},
    {"float8", "-1.5e300", "-1.5e+300"},
    {"float8", "'NaN'", "NULL"},
    {"float8", "'-Infinity'", "-inf"},
    {"numeric", "12345678901234567890.125", "12345678901234567000"},
    {"numeric", "0.1", "0.1"},
    {"numeric", "-0.00000000000000000000000000000000000125", "-1.25e-36"},
    {"numeric", "1e400", "inf"},
    {"numeric", "'NaN'", "NULL"},
    {"numeric(18)", "-999999999999999999", "-999999999999999999"},
    {"numeric(18)", "100000000", "100000000"},
    {"numeric(10,2)", "12345678.9", "12345678.9"},
    {"text", "'Ёж 😀 \"a\\b'", "Ёж 😀 \"a\\b"},
    {"text", "''", ""},
    {"varchar(3)", "'абв'", "абв"},
    {"char(5)", "'аб'", "аб"},
    {"char(3)", "''", ""},
    {"uuid", "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
    {"json", "'{\"a\": 1}'", "{\"a\": 1}"},
    {"jsonb", "'{\"a\":1}'", "{\"a\": 1}"},
    {"date", "'2024-02-29'", "2024-02-29"},
    {"date", "'0001-01-01'", "0001-01-01"},
    {"date", "'0044-03-15 BC'", "0044-03-15 BC"},
    {"date", "'9999-12-31'", "9999-12-31"},
    {"date", "'12024-01-01'", "12024-01-01"},
    {"date", "'infinity'", "infinity"},
    {"time", "'07:08:09.5'", "07:08:09.500"},
    {"time", "'24:00'", "24:00:00.000"},
    {"timestamp", "'1969-12-31 23:59:59.999'", "1969-12-31 23:59:59.999"},
    {"timestamp", "'2024-05-06 07:08:09.000001'", "2024-05-06 07:08:09.000001"},
    {"timestamp", "'4713-01-01 00:00 BC'", "4713-01-01 00:00:00.000 BC"},
    {"timestamp", "'-infinity'", "-infinity"},
    {"timestamptz", "'2024-05-06 07:08:09+05'", "2024-05-06 04:08:09.000"},
    {"timetz", "'07:08:09+05'", "07:08:09+05"},
    {"interval", "'1 year 2 days 03:04:05'", "1 year 2 days 03:04:05"},
    {"int4[]", "'{1,null,3}'", "[1,null,3]"},
    {"text[]", "'{\"a b\",ж}'", "[\"a b\",\"ж\"]"},
    {"mood", "'весел'", "весел"},
    {"age", "17", "17"},
    {"inet", "'192.168.0.0/16'", "192.168.0.0/16"},
    {"int4range", "'[1,5)'", "[1,5)"},
};

TEST_F(PostgresReadingTest, ShowsValuesOfAllTypes) {
    std::string columns, literals;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::string separator = i > 0 ? ", " : "";
        columns += separator + "v" + std::to_string(i) + " " + values[i].type;
        literals += separator + values[i].literal;
    }
    server().sql(
        "Create Type mood As Enum ('весел', 'sad'); Create Domain years As int2; "
        "Create Domain age As years Check (value > 0);"
        "Alter Role postgres Set TimeZone = 'Europe/Berlin'; Alter Role postgres Set DateStyle = 'German'");
    server().sql("Create Table every (" + columns + "); Insert Into every Values (" + literals +
                 "); Insert Into every Default Values");
    open();
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::string column = "v" + std::to_string(i);
        EXPECT_EQ(ask(("Select " + column + " From every").c_str()), std::string(values[i].shown) + "\nNULL")
            << values[i].type << ' ' << values[i].literal;
    }
    EXPECT_EQ(ask("Select Count(*) From every"), "2");
    EXPECT_EQ(ask("Select Hex(x) From (Select v0 As x From every Where v0 Is Null) Limit 1"), "");
    server().sql("Alter Role postgres Reset All");
}

TEST_F(PostgresReadingTest, ShowsGeometriesWithTheirSystem) {
    server().sql("Create Table places (id int Primary Key, g geometry);"
                 "Insert Into places Values (1, 'SRID=3857;Point Z(1 2 3)'), (2, null), "
                 "(3, 'SRID=4326;Point(90 0)'), (4, 'SRID=3857;CurvePolygon(CircularString(0 0, 2 0, 0 0))');"
                 "Create Table globe (id int Primary Key, g geography(MultiPolygon));"
                 "Insert Into globe Values (1, 'MultiPolygon(((0 0, 1 0, 1 1, 0 0)))');"
                 "Create Table own (id int Primary Key, g geometry(Point, 990001));");
    server().sql("Insert Into spatial_ref_sys(srid, srtext) Select 990001, srtext From spatial_ref_sys Where "
                 "srid = 32637; Insert Into own Values (1, 'SRID=990001;Point(500000 0)')");
    const auto tables = open();
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(ask("Select AsText(obj) From places Where id = 1"), "POINT Z(1 2 3)");
    EXPECT_EQ(ask("Select Round(X(obj)), Round(Y(obj)) From places Where id = 3"), "10018754|0");
    EXPECT_EQ(ask("Select Area(obj) Between 3.1 And 3.2 From places Where id = 4"), "1");
    EXPECT_EQ(ask("Select Abs(X(Transform(obj, 4326)) - 39) < 1e-6 From own"), "1");
    EXPECT_EQ(ask("Select Count(*) From globe Where obj Is Not Null"), "1");
}

TEST_F(PostgresReadingTest, OpensWhatTheUserMayRead) {
    server().sql(
        "Create Schema other; Create Table towns (id int); Create Table other.towns (\"Имя \"\"x\" text, id "
        "int);"
        "Create View seen As Select * From other.towns; Create Materialized View kept As Select 1 As a;"
        "Create Table parts (id int) Partition By Range (id); Create Table part1 Partition Of parts For "
        "Values From (0) To (9);"
        "Create Table secret (id int); Insert Into towns Values (1); Insert Into other.towns Values ('я', 2);"
        "Insert Into parts Values (5); Drop Role If Exists guest; Create Role guest Login; Grant Usage On "
        "Schema public, other To guest;"
        "Grant Select On towns, other.towns, seen, kept, parts To guest; Grant Select (id) On secret To "
        "guest");
    const QString guest =
        QString(server().source()).replace(QLatin1String("postgres@"), QLatin1String("guest@"));
    QStringList names;
    for (const auto& table : postgres::openServer(guest)) {
        names += table->name() + QLatin1Char(':') + QString::number(table->schema()->numAttributes());
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "kept:1 parts:1 secret:1 seen:2 towns:1 towns:2");
    open(QStringLiteral("|other.towns"));
    EXPECT_EQ(ask("Select id, \"Имя \"\"x\" From towns"), "2|я");
    EXPECT_EQ(open(QStringLiteral("|PART1")).size(), 1u);
    EXPECT_EQ(ask("Select id From part1"), "5");
    for (const char* missing : {"|nothing", "|other.seen"}) {
        EXPECT_THROW(postgres::openServer(server().source() + QLatin1String(missing)), std::runtime_error);
    }
    Host::instance().closeAll();
    server().sql("Drop Schema other Cascade; Drop Owned By guest; Drop Role guest");
}

/// Tables that are told apart by keys of all kinds, and by none.
TEST_F(PostgresReadingTest, FindsRowsByTheirIdentifiers) {
    server().sql(
        "Create Table k1 (a int8 Primary Key, v text); Create Table k2 (a text Primary Key, v text);"
        "Create Table k3 (a uuid, b date, v text, Primary Key (b, a)); Create Table k4 (a int, v text);"
        "Create Table k5 (a int Not Null, v text); Create Unique Index On k5 (a) Where a > 3;"
        "Create View k6 As Select a, v From k1; Create Table k7 (a int Primary Key, v text);"
        "Create Table k8 () Inherits (k7)");
    for (const char* fill :
         {"k1 Select n, n::text", "k2 Select '{\"' || n || ',', n::text", "k4 Select n % 7, n::text",
          "k5 Select n, n::text",
          "k3 Select ('00000000-0000-0000-0000-' || lpad(n::text, 12, '0'))::uuid, '2024-01-01', n::text",
          "k7 Select n, n::text", "k8 Select n, n::text"}) {
        server().sql("Insert Into " + std::string(fill) + " From generate_series(1, 3000) n");
    }
    for (const auto& table : open()) {
        const auto features = Host::features(*table);
        ASSERT_EQ(features.size(), table->name() == QLatin1String("k7") ? 6000u : 3000u)
            << table->name().toStdString();
        const int value = table->schema()->indexOf(QStringLiteral("v"));
        dp::ScanRequest request;
        request.attributes = {value};
        request.ids.emplace();
        QStringList wanted, found;
        for (const std::size_t row : {7u, 2u, 2999u}) {
            request.ids->push_back(features[row]->id());
            wanted += features[row]->getAttribute(value).toString();
        }
        for (const auto cursor = table->openCursor(request); cursor->next();) {
            const std::string_view text = cursor->cell(value).view();
            found += QString::fromUtf8(text.data(), static_cast<int>(text.size()));
        }
        wanted.sort();
        found.sort();
        EXPECT_EQ(found, wanted) << table->name().toStdString();
    }
}

TEST_F(PostgresReadingTest, ReadsLargeTablesInFewRequests) {
    server().sql(
        "Create Table big As Select n, md5(n::text) As t From generate_series(1, 100000) n; Analyze big");
    const auto table = open().front();
    EXPECT_EQ(table->featureCount(), 100'000);
    const auto before = table->requests();
    EXPECT_EQ(ask("Select Count(*) From big"), "100000");
    EXPECT_LE(table->requests() - before, 3); // with a look at the statistics
    EXPECT_EQ(ask("Select Count(*), Sum(n), Count(Distinct t) From big"), "100000|5000050000|100000");
    EXPECT_LE(table->requests() - before, 40);
    const auto sample = table->openSample({0}, 5000);
    int rows = 0;
    std::int64_t runs = 0, last = -1;
    for (; sample->next(); ++rows) {
        runs += sample->run() != last;
        last = sample->run();
    }
    EXPECT_GT(rows, 2500);
    EXPECT_LT(rows, 10'000);
    EXPECT_GT(runs, 20);
}

TEST_F(PostgresReadingTest, NoticesWhatOthersChange) {
    server().sql("Create Table t (id int Primary Key); Insert Into t Values (1)");
    const auto table = open().front();
    const auto first = table->revision();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(table->revision(), first);
    server().sql("Update t Set id = 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_NE(table->revision(), first);
    EXPECT_EQ(ask("Select id From t"), "2");
}

TEST_F(PostgresReadingTest, CancellationReachesTheServer) {
    server().sql("Create View slow As Select n, pg_sleep(0.05)::text As s From generate_series(1, 10000) n");
    open();
    for (const char* statement : {"Select Count(s) From slow", "Select Count(*) From slow"}) {
        std::string answer;
        QElapsedTimer clock;
        std::thread canceller([&clock] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            clock.start();
            Host::instance().engine->cancelQuery();
        });
        answer = ask(statement);
        const qint64 late = clock.elapsed();
        canceller.join();
        EXPECT_EQ(answer.substr(0, 5), "error") << answer;
        EXPECT_LT(late, 500);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(server().activity(), "");
    }
    EXPECT_EQ(ask("Select 7"), "7");
}

TEST_F(PostgresReadingTest, OutlivesTheServer) {
    server().sql("Create Table t As Select n, repeat('x', 1000) As x From generate_series(1, 50000) n");
    const auto table = open().front();
    dp::ScanRequest whole;
    whole.attributes = {0, 1};
    const auto cursor = table->openCursor(whole);
    ASSERT_TRUE(cursor->next());
    server().kill();
    try {
        while (cursor->next()) {
        }
        ADD_FAILURE() << "the scan ends as if nothing were wrong";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("нет соединения с сервером"));
    }
    EXPECT_THAT(ask("Select Count(*) From t"), ::testing::HasSubstr("нет соединения с сервером"));
    server().start();
    EXPECT_EQ(ask("Select Count(*), Sum(n) From t"), "50000|1250025000");
}

TEST_F(PostgresReadingTest, NeverShowsAPassword) {
    for (const char* source :
         {"postgresql://me:geheim@nowhere.invalid/x", "PG:host=nowhere.invalid password=geheim",
          "PG:password='geheim|1' host=nowhere.invalid|public.t", "postgresql://me:ge%heim@h/x", "PG:geheim",
          "postgresql://me:geheim|2@nowhere.invalid/x"}) {
        try {
            postgres::openServer(QString::fromUtf8(source));
            ADD_FAILURE() << source;
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr("heim"))) << source;
        }
        EXPECT_FALSE(postgres::titleOfSource(QString::fromUtf8(source)).contains(QLatin1String("heim")))
            << source;
    }
}

} // namespace

} // namespace orvane
