#include "tests/support/data_server.h"

#include "foundation/text/code_page.h"

namespace quorvanta::test {
namespace {

template <typename T>
ControlConnection::MemberWriter With(std::string_view name, T value) {
  return [=](JsonWriter& writer) { writer.Member(name, value); };
}

uint16_t Open(ControlConnection& control, const DataServerOptions& options) {
  const auto answer = control.Call("open", [&](JsonWriter& writer) {
    writer.Member("products", options.products);
    writer.Member("customers", options.customers);
    writer.Member("user", options.user);
    writer.Member("password", options.password);
    writer.Member("tls", options.tls != Tls::None);
    writer.Member("trusted", options.tls == Tls::Trusted);
    writer.Member("binary_pinboards", options.binary_pinboards);
    writer.Member("record", options.record_requests);
  });
  return static_cast<uint16_t>(answer.Result().GetInt());
}

// Raw bytes travel in JSON as one character each.
std::string BytesOf(const JsonValue& text) {
  const std::wstring characters = Utf8ToWide(StringOf(text));
  return {characters.begin(), characters.end()};
}

RecordedRequest ReadRequest(const JsonValue& json) {
  RecordedRequest request{.method = BytesOf(json["method"]),
                          .target = BytesOf(json["target"]),
                          .body = BytesOf(json["body"]),
                          .sql = std::string(StringOf(json["sql"]))};
  for (const auto& header : json["headers"].GetObject()) {
    request.headers[BytesOf(header.name)] = BytesOf(header.value);
  }
  return request;
}

}  // namespace

DataServer::DataServer(const DataServerOptions& options)
    : tls_(options.tls != Tls::None), port_(Open(control_, options)) {}

std::string DataServer::Host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string DataServer::Url(std::string_view target) const {
  return (tls_ ? "https://" : "http://") + Host().append(target);
}

DataServer::Rows DataServer::Execute(std::string_view sql) {
  const auto answer = control_.Call("execute", With("sql", sql));
  Rows rows;
  for (const JsonValue& values : answer.Result().GetArray()) {
    auto& row = rows.emplace_back();
    for (const JsonValue& value : values.GetArray()) row.emplace_back(StringOf(value));
  }
  return rows;
}

std::vector<RecordedRequest> DataServer::Requests(std::string_view match) {
  const auto answer = control_.Call("requests", With("match", match));
  std::vector<RecordedRequest> requests;
  for (const JsonValue& json : answer.Result().GetArray()) requests.push_back(ReadRequest(json));
  return requests;
}

int DataServer::RequestCount(std::string_view match) {
  return control_.Call("count", With("match", match)).Result().GetInt();
}

void DataServer::SetLatency(Milliseconds latency) {
  control_.Call("latency", With("milliseconds", latency.count()));
}

void DataServer::Hold(std::string_view match) { control_.Call("hold", With("match", match)); }

void DataServer::Release(std::string_view match) { control_.Call("release", With("match", match)); }

void DataServer::Script(std::string_view match, const ScriptedReply& reply, int times) {
  const auto write_members = [&](JsonWriter& writer) {
    writer.Member("match", match);
    writer.Member("times", times);
    writer.Member("status", reply.status);
    writer.StartArray("headers");
    for (const std::string& line : reply.headers) writer.Value(line);
    writer.EndArray();
    writer.Member("usual_body", reply.usual_body);
    if (reply.cut_after) writer.Member("cut_after", *reply.cut_after);
    writer.Member("announce_length", reply.announce_length);
    writer.Member("drop", reply.drop);
    writer.Member("trickle_ms", reply.trickle.count());
    writer.Member("step_bytes", reply.step_bytes);
  };
  control_.Call("script", write_members, reply.body);
}

void DataServer::ClearScripts() { control_.Call("clear_scripts"); }

bool DataServer::Step() { return control_.Call("step").Result().GetBool(); }

void DataServer::Stop() { control_.Call("stop"); }

void DataServer::Start() { control_.Call("start"); }

}  // namespace quorvanta::test
