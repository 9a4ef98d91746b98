// Which row an added column's value goes to. A main row is known by what it held as the server
// sent it: the fewest base fields, from the first, that tell the main rows apart, or else all of
// them and the columns of the order. It takes the value of the server row that holds the same when
// the column is fetched, or #NULL!.
#include <map>
#include <random>
#include <set>

#include "tests/e2e/selection_fixture.h"

namespace quorvanta::test {
namespace {

using RowIdentity = SelectionFixture;

std::string RowsWithoutValue(const std::string& select, const std::string& field, size_t rows) {
  return "DataSelection (" + select + ") answers #NULL! for " + field + " in " +
         std::to_string(rows) + (rows == 1 ? " row" : " rows") +
         ", which could not be found again or told from others";
}

Rows OneColumn(std::initializer_list<CellValue> values) {
  Rows rows;
  for (const CellValue& value : values) rows.push_back({value});
  return rows;
}

// Rows of a product that its sequence tells apart change places, or one is replaced by another.
TEST_F(RowIdentity, RowsThatChangePlacesOrAreReplacedTakeOnlyTheirOwnValues) {
  using Change = std::string (*)(const std::string& table);
  const Change swap = [](const std::string& table) {
    return "update " + table + " set seq = 9 where seq = 1";
  };
  const Change replace = [](const std::string& table) {
    return "delete from " + table + " where seq = 1; insert into " + table + " values (1, 5, 40)";
  };
  const struct {
    const char* base_field;
    const char* order;
    Change change;
    Rows qty;
  } cases[] = {
      {"pid", "pid, seq", swap, OneColumn({kNullError, 20, 30})},
      {"pid", "pid desc, seq desc", swap, OneColumn({30, 20, kNullError})},
      {"pid", "pid, seq", replace, OneColumn({kNullError, 20, 30})},
      {"pid", "pid desc, seq desc", replace, OneColumn({30, 20, kNullError})},
      {"pid as product", "product, seq", swap, OneColumn({kNullError, 20, 30})},
      {"pid as [the product]", "[the product], seq", swap, OneColumn({kNullError, 20, 30})},
      {R"(pid as \"product\")", "product desc, seq desc", swap, OneColumn({30, 20, kNullError})},
      {"pid", "1, seq desc", replace, OneColumn({20, kNullError, 30})},
  };
  const auto table = [](size_t i) { return "inv" + std::to_string(i); };
  std::string definitions;
  for (size_t i = 0; i < std::size(cases); ++i) {
    server.Execute("create table " + table(i) + " (pid integer, seq integer, qty integer);" +
                   "insert into " + table(i) + " values (1, 1, 10), (1, 2, 20), (2, 3, 30)");
    definitions += (i > 0 ? "," : "") +
                   ("\"" + table(i) + "\": {\"table\": \"" + table(i) + "\", \"orderby\": \"" +
                    cases[i].order + "\", \"basefields\": [\"" + cases[i].base_field + "\"]}");
  }
  WriteDefinitions(definitions);
  std::vector<std::string> selections;
  for (size_t i = 0; i < std::size(cases); ++i) selections.push_back(Load(table(i)));

  for (size_t i = 0; i < std::size(cases); ++i) server.Execute(cases[i].change(table(i)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    ExpectAnswers({{Bulk(selections[i], "", "qty"), cases[i].qty}});
    EXPECT_EQ(web.ErrorCount(RowsWithoutValue(table(i), "qty", 1)), 1) << cases[i].order;
  }
}

// The first base field shows a text as 0 and a fraction as a whole number, but neither is
// compared so.
TEST_F(RowIdentity, KeysAreComparedAsTheServerSentThem) {
  server.Execute(
      "create table bins (code text, bin text, qty integer);"
      "insert into bins values ('K1', 'x', 10), ('K2', 'y', 20);"
      "create table weights (weight real, qty integer);"
      "insert into weights values (0.25, 25), (0.75, 75), (1.5, 150)");
  WriteDefinitions(R"json(
      "bins": {"table": "bins", "orderby": "code", "basefields": ["code", "bin"]},
      "weights": {"table": "weights", "orderby": "weight", "basefields": ["weight"]})json");
  const std::string bins = Load("bins");
  const std::string weights = Load("weights");
  server.Execute(
      "delete from bins where code = 'K1'; insert into bins values ('K9', 'x', 90);"
      "delete from weights where weight = 0.25; insert into weights values (0.5, 50)");

  ExpectAnswers({{Bulk(bins, "", "code,bin,qty"), Rows{{0, L"x", kNullError}, {0, L"y", 20}}},
                 {Bulk(weights, "", "qty"), OneColumn({kNullError, 75, 150})}});
  EXPECT_EQ(web.ErrorCount(RowsWithoutValue("bins", "qty", 1)), 1);
  EXPECT_EQ(web.ErrorCount(RowsWithoutValue("weights", "qty", 1)), 1);
}

TEST_F(RowIdentity, ANullOrANaNInWhatKnowsARowMatchesNothing) {
  server.Execute(
      "create table marks (pid integer, mark nanable, qty integer);"
      "insert into marks values (1, null, 10), (1, 'nan', 11), (1, 2, 12), (2, null, 20),"
      " (null, 7, 70), (3, 'nan', 30)");
  WriteDefinitions(R"("marks": {"table": "marks", "orderby": "pid, mark", "basefields": ["pid"]})");
  const std::string marks = Load("marks");
  // Nulls come first, and a text after the numbers.
  ExpectAnswers({{Bulk(marks, "", "qty"),
                  OneColumn({kNullError, kNullError, 12, kNullError, kNullError, kNullError})}});
  EXPECT_EQ(web.ErrorCount(RowsWithoutValue("marks", "qty", 5)), 1);
}

// The main query carries the order's columns only where its text stays within the longest that
// may be sent, and an added column's query the same; without them the base fields alone pair.
TEST_F(RowIdentity, AQueryNearTheLongestTextPairsByTheBaseFieldsAlone) {
  constexpr size_t kLongestSql = 2199;
  server.Execute(
      "create table inv (pid integer, sequence_no integer, qty integer);"
      "insert into inv values (1, 1, 10), (1, 2, 20), (2, 3, 30), (3, 4, 40), (3, 5, 40)");
  const auto definition = [](const std::string& name, size_t room) {
    const std::string around =
        "select pid from inv where qty > 0 and '' <> '' order by pid, sequence_no";
    return "\"" + name +
           R"(": {"table": "inv", "orderby": "pid, sequence_no", "basefields": ["pid"],)" +
           R"( "sqlpred": "qty > 0 and ')" + std::string(kLongestSql - around.size() - room, 'x') +
           R"(' <> ''"})";
  };
  // The first leaves room for the added column's name, the second for the order's column.
  WriteDefinitions(definition("long", std::string_view(",qty").size()) + "," +
                   definition("carried", std::string_view(",sequence_no").size()));
  const std::string selections[] = {Load("long"), Load("carried")};
  for (const std::string& selection : selections) {
    ExpectAnswers({{Bulk(selection, "", "qty"), OneColumn({kNullError, kNullError, 30, 40, 40})}});
  }
  const std::vector<std::string> sent = SentSql();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_TRUE(sent[0].starts_with("select pid from inv where "));
  EXPECT_TRUE(sent[1].starts_with("select pid,sequence_no from inv where "));
  for (const std::string& sql : sent) EXPECT_LE(sql.size(), kLongestSql);
  EXPECT_TRUE(sent[2].starts_with("select pid,qty from inv where "));
  EXPECT_TRUE(sent[3].starts_with("select pid,qty from inv where "));
}

TEST_F(RowIdentity, ProductsSoldTodayLoseNoRowWhenTheirCountsChange) {
  // Sales 1 and 2 are today's.
  server.Execute(
      "delete from salelines; insert into salelines values (1, 9, 1, 2.25), (1, 30, 1, 8)");
  const std::string sold = Load("Products Sold Today");
  server.Execute("insert into salelines values (2, 9, 5, 20), (2, 4, 1, 1)");
  ExpectAnswers({{Bulk(sold, "", "pid,linecount,price"),
                  Rows{{30, 1, SamplePrice(30)}, {9, 1, SamplePrice(9)}}}});
  EXPECT_TRUE(web.Errors().empty());
}

// Random tables whose keys repeat, changed at random between the main load and the added column,
// and every answer held against the rule, worked out from the server's own rows.
class RowIdentityModel : public SelectionFixture {
 protected:
  static constexpr int kRows = 10'000;
  using Texts = std::vector<std::string>;  // A row as the server's texts, in which null is empty.

  struct Definition {
    std::string name;
    std::string order;
    Texts base_fields;
    Texts carried;  // The columns of the order that the main query gives after them.
  };

  static std::string Joined(const Texts& texts, const std::string& separator = ",") {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : separator) + text;
    return joined;
  }

  // As the add-in learns it: the fewest leading base fields in which no two rows hold the same,
  // where a null equals nothing. 0 where all of them do not.
  static size_t FieldsThatTellRowsApart(const DataServer::Rows& rows, size_t base_fields) {
    for (size_t fields = 1; fields <= base_fields; ++fields) {
      std::set<Texts> seen;
      bool apart = true;
      for (const Texts& row : rows) {
        const Texts known(row.begin(), row.begin() + static_cast<ptrdiff_t>(fields));
        if (std::ranges::find(known, "") != known.end()) continue;
        apart = apart && seen.insert(known).second;
      }
      if (apart) return fields;
    }
    return 0;
  }

  // `main_rows` came with the main query, before the change.
  std::vector<CellValue> Expected(const Definition& definition, const std::string& table,
                                  const DataServer::Rows& main_rows) {
    Texts identity = definition.base_fields;
    const size_t fields = FieldsThatTellRowsApart(main_rows, identity.size());
    if (fields > 0) {
      identity.resize(fields);
    } else {
      identity.insert(identity.end(), definition.carried.begin(), definition.carried.end());
    }
    const auto known_by = [&](const Texts& row) -> std::optional<Texts> {
      const Texts known(row.begin(), row.begin() + static_cast<ptrdiff_t>(identity.size()));
      if (std::ranges::find(known, "") != known.end()) return std::nullopt;
      return known;
    };

    std::map<Texts, Texts> values_now;
    for (const Texts& row : server.Execute("select " + Joined(identity) + ",v from " + table)) {
      if (const std::optional<Texts> known = known_by(row))
        values_now[*known].push_back(row.back());
    }
    std::map<Texts, size_t> main_sharing;
    for (const Texts& row : main_rows) {
      if (const std::optional<Texts> known = known_by(row)) ++main_sharing[*known];
    }

    std::vector<CellValue> expected;
    for (const Texts& row : main_rows) {
      const std::optional<Texts> known = known_by(row);
      const Texts* const values = known ? &values_now[*known] : nullptr;
      const bool one_value =
          values && values->size() == main_sharing[*known] &&
          std::ranges::count(*values, values->front()) == static_cast<ptrdiff_t>(values->size());
      expected.push_back(one_value ? CellValue(std::stod(values->front())) : kNullError);
    }
    return expected;
  }

  static std::string RandomRow(std::mt19937& random, int uid) {
    const auto pick = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto maybe_null = [&](std::string value, int percent) {
      return pick(1, 100) <= percent ? std::string("null") : value;
    };
    static const char* const kTexts[] = {"ka", "KA", "kb", "Kb", "kc", "kd", "ke", "kf"};
    return "(" + std::to_string(uid) + "," + maybe_null(std::to_string(pick(1, 2500)), 1) + ",'" +
           kTexts[pick(0, 7)] + "'," + std::to_string(pick(0, 1999) / 2.0 + 0.25) + "," +
           maybe_null(std::to_string(pick(1, 50)), 5) + ",'o" + std::to_string(pick(1, 40)) + "'," +
           std::to_string(pick(1, 40)) + ")";
  }

  // Updates of order columns, base fields and the added field, rows swapped within a key,
  // deletions, and insertions of which half take over what an existing row is known by.
  static std::string RandomChanges(std::mt19937& random, const std::string& table) {
    const auto pick = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto update = [&](const std::string& set) {
      return "update " + table + " set " + set + " where uid = " + std::to_string(pick(1, kRows)) +
             ";";
    };
    std::string changes;
    for (int i = 0; i < 300; ++i) {
      changes += update("o1 = " + (pick(0, 9) == 0 ? "null" : std::to_string(pick(1, 50))));
      changes += update("v = " + std::to_string(pick(1, 40)));
    }
    for (int i = 0; i < 100; ++i) {
      changes += update("k1 = " + std::to_string(pick(1, 2500)));
      changes += update("k2 = 'k" + std::string(1, static_cast<char>('a' + pick(0, 5))) + "'");
      changes += update("f = " + std::to_string(pick(0, 1999) / 2.0 + 0.25));
      changes += update("o2 = 'o" + std::to_string(pick(1, 40)) + "'");
      // Two rows of one key trade their places.
      const std::string key =
          "(select k1 from " + table + " where uid = " + std::to_string(pick(1, kRows)) + ")";
      changes += "update " + table + " set o1 = 51 - o1 where k1 = " + key + ";";
    }
    for (int i = 0; i < 200; ++i) {
      changes += "delete from " + table + " where uid = " + std::to_string(pick(1, kRows)) + ";";
    }
    for (int uid = kRows + 1; uid <= kRows + 200; ++uid) {
      const std::string from = std::to_string(pick(1, kRows));
      changes += pick(0, 1) == 0
                     ? "insert into " + table + " values " + RandomRow(random, uid) + ";"
                     : "insert into " + table + " select " + std::to_string(uid) +
                           ",k1,k2,f,o1,o2," + std::to_string(pick(1, 40)) + " from " + table +
                           " where uid = " + from + ";";
    }
    return changes;
  }
};

TEST_F(RowIdentityModel, EveryRowAnswersItsOwnValueOrNull) {
  const std::vector<Definition> definitions = {
      {"by key", "k1, o1", {"k1"}, {"o1"}},
      {"by key desc", "o1 desc, k1 desc", {"k1"}, {"o1"}},
      {"by text", "k2, o1, o2", {"k2", "k1"}, {"o1", "o2"}},
      {"by fraction", "f desc, o1", {"f"}, {"o1"}},
      {"by place", "2, 1 desc", {"k1", "o1"}, {}},
      {"by alias", "p, o2 desc", {"k1 as p"}, {"o2"}},
      {"by uid", "uid", {"uid", "k1"}, {}},
  };
  const std::string tables[] = {"m1", "m2"};
  std::mt19937 random(28);
  std::string members;
  for (const std::string& table : tables) {
    std::string rows;
    for (int uid = 1; uid <= kRows; ++uid) rows += (uid > 1 ? "," : "") + RandomRow(random, uid);
    server.Execute("create table " + table +
                   " (uid integer primary key, k1 integer, k2 text, f real, o1 integer, o2 text,"
                   " v integer); insert into " +
                   table + " values " + rows);
    for (const Definition& definition : definitions) {
      members += (members.empty() ? "\"" : ",\"") + definition.name + " " + table +
                 "\": {\"table\": \"" + table + "\", \"orderby\": \"" + definition.order +
                 "\", \"basefields\": [\"" + Joined(definition.base_fields, "\",\"") + "\"]}";
    }
  }
  WriteDefinitions(members);

  struct Loaded {
    const Definition& definition;
    std::string table;
    std::string selection;
    DataServer::Rows main_rows;
  };
  std::vector<Loaded> loaded;
  for (const std::string& table : tables) {
    for (const Definition& definition : definitions) {
      const std::string selection = Load(definition.name + " " + table);
      const std::string sql = server.Requests("select").back().sql;
      Texts columns = definition.base_fields;
      columns.insert(columns.end(), definition.carried.begin(), definition.carried.end());
      // The rule is worked out from the rows that this query gives.
      ASSERT_TRUE(sql.starts_with("select " + Joined(columns) + " from ")) << sql;
      loaded.push_back({definition, table, selection, server.Execute(sql)});
    }
  }
  for (const std::string& table : tables) server.Execute(RandomChanges(random, table));

  for (const Loaded& each : loaded) {
    const std::string select = each.definition.name + " " + each.table;
    SCOPED_TRACE(select);
    const std::vector<CellValue> expected = Expected(each.definition, each.table, each.main_rows);
    const CellValue answer = Calculate(Bulk(each.selection, "", "v"));
    const Rows* const answered = std::get_if<Rows>(&answer.held);
    ASSERT_TRUE(answered);
    ASSERT_EQ(answered->size(), expected.size());
    size_t wrong = 0, nulls = 0;
    for (size_t row = 0; row < expected.size(); ++row) {
      if ((*answered)[row].at(0) != expected[row] && ++wrong <= 5) {
        ADD_FAILURE() << "row " << row << ": " << testing::PrintToString((*answered)[row].at(0))
                      << " where the rule gives " << testing::PrintToString(expected[row]);
      }
      nulls += expected[row] == CellValue(kNullError) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_LT(nulls, expected.size());
    if (nulls > 0) {
      EXPECT_EQ(web.ErrorCount(RowsWithoutValue(select, "v", nulls)), 1);
    }
  }
}

}  // namespace
}  // namespace quorvanta::test
