#include "report/sarif.h"

#include <nlohmann/json.hpp>

#include <iterator>

namespace ztd_audit {
namespace {

using Json = nlohmann::ordered_json;
using findings::Kind;
using findings::Severity;

constexpr std::string_view k_schema = "https://json.schemastore.org/sarif-2.1.0.json";
constexpr std::string_view k_archive_base = "ARCHIVE";
constexpr std::string_view k_folder_base = "FOLDER";
constexpr std::string_view k_start_base = "%SRCROOT%";

// The kinds that a run's findings can have, in the order of their rules; the hints' rules
// follow. A cut value is told as a hint, and a replayed line is refaudit's alone.
constexpr Kind k_result_kinds[] = {
    Kind::MissingFile,
    Kind::MissingGeneralInfo,
    Kind::Duplicate,
    Kind::UnusedFile,
    Kind::UnusedPalette,
    Kind::Dir1Missing,
    Kind::PaletteMissing,
    Kind::Backslash,
    Kind::OutsideAnimal,
    Kind::Litter,
    Kind::UnreferencedAnimation,
    Kind::Unread,
    Kind::ArchiveConflict,
    Kind::NeededByArchive,
};
constexpr std::size_t k_hint_rules = std::size(k_result_kinds);

const char* level_of(Severity severity) {
  switch (severity) {
  case Severity::Error:
    return "error";
  case Severity::Warning:
    return "warning";
  case Severity::Efficiency:
  case Severity::Note:
    break;
  }
  return "note";
}

std::size_t rule_index(Kind kind) {
  for (std::size_t i = 0; i < std::size(k_result_kinds); ++i)
    if (k_result_kinds[i] == kind) return i;
  return 0;
}

Json rule(std::string_view id, std::string_view summary, std::string_view description,
          Severity severity) {
  return {{"id", id},
          {"shortDescription", {{"text", summary}}},
          {"fullDescription", {{"text", description}}},
          {"defaultConfiguration", {{"level", level_of(severity)}}},
          {"helpUri", ZTD_README_URI},
          {"properties", {{"severity", findings::severity_name(severity)}}}};
}

Json tool() {
  Json rules = Json::array();
  for (const Kind kind : k_result_kinds) {
    const findings::About& about = findings::about(kind);
    const std::string_view name = findings::kind_name(kind);
    rules.push_back(rule(name, about.summary, about.description, about.severity));
  }
  for (const HintForm& form : k_hint_forms) {
    const std::string id = "hint/" + std::string(form.name);
    rules.push_back(rule(id, form.summary, form.description, Severity::Note));
  }
  return {{"driver",
           {{"name", "ztd-audit"},
            {"version", ZTD_VERSION},
            {"semanticVersion", ZTD_VERSION},
            {"informationUri", ZTD_README_URI},
            {"rules", std::move(rules)}}}};
}

bool is_absolute(std::string_view path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/') &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || (!path.empty() && path[0] == '/');
}

// Where a finding or hint lies: a member relative to the archive or folder, else a path as
// given.
Json artifact_location(const Places& places, const std::string& member, const std::string& file) {
  if (!member.empty())
    return {{"uri", uri_of_path(member)},
            {"uriBaseId", places.folder ? k_folder_base : k_archive_base}};
  Json location = {{"uri", uri_of_path(file)}};
  if (!is_absolute(file)) location["uriBaseId"] = k_start_base;
  return location;
}

Json physical_location(const Places& places, const std::string& member, const std::string& file,
                       std::size_t line) {
  Json location = {{"artifactLocation", artifact_location(places, member, file)}};
  if (line != 0) location["region"] = {{"startLine", line}};
  return location;
}

// The bases of a run's relative URIs: the archive, whose members have no URI of their own, or
// the folder, and the folder that the run started in.
Json uri_bases(const Places& places) {
  Json bases = Json::object();
  if (places.folder) {
    std::string path = places.archive;
    if (path.empty() || path.back() != '/') path += '/';
    Json folder = {{"uri", uri_of_path(path)}};
    if (!is_absolute(places.archive)) folder["uriBaseId"] = k_start_base;
    folder["description"] = {{"text", "The folder " + places.archive + ", audited as an archive"}};
    bases[std::string(k_folder_base)] = std::move(folder);
  } else {
    bases[std::string(k_archive_base)] = {
        {"description",
         {{"text", "The archive " + places.archive + "; a member's URI is its path in it"}}}};
  }
  bases[std::string(k_start_base)] = {
      {"description", {{"text", "The folder that ztd-audit was started in"}}}};
  return bases;
}

void write_result(JsonWriter& json, const Json& result) {
  json_dumped(json, result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

std::string uri_of_path(std::string_view path) {
  static constexpr char k_hex[] = "0123456789ABCDEF";
  std::string uri;
  const bool drive = is_absolute(path) && path[0] != '/';
  if (is_absolute(path)) uri = drive ? "file:///" : "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~' || byte == '/';
    if (unreserved) {
      uri += c;
    } else if (drive && (byte == '\\' || (byte == ':' && uri.size() == 9))) {
      uri += byte == '\\' ? '/' : ':';
    } else {
      uri += '%';
      uri += k_hex[byte >> 4];
      uri += k_hex[byte & 15];
    }
  }
  return uri;
}

void sarif_start_log(JsonWriter& json) {
  json_begin_object(json);
  json_key(json, "$schema");
  json_text(json, k_schema);
  json_key(json, "version");
  json_text(json, "2.1.0");
  json_key(json, "runs");
  json_begin_array(json);
}

void sarif_start_run(JsonWriter& json, const Places& places) {
  json_begin_object(json);
  json_key(json, "tool");
  json_dumped(json, tool().dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  json_key(json, "originalUriBaseIds");
  json_dumped(json,
              uri_bases(places).dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
  json_key(json, "results");
  json_begin_array(json);
}

void sarif_write_finding(JsonWriter& json, const Places& places, const Found& found,
                         std::string_view message, std::string_view config) {
  Json result = {
      {"ruleId", findings::kind_name(found.kind)},
      {"ruleIndex", rule_index(found.kind)},
      {"level", level_of(found.severity)},
      {"message", {{"text", message}}},
      {"locations",
       Json::array({{{"physicalLocation",
                      physical_location(places, found.member, found.file, found.line)}}})}};
  if (!found.related_member.empty())
    result["relatedLocations"] = Json::array(
        {{{"id", 1},
          {"physicalLocation", physical_location(places, found.related_member,
                                                 member_file(places, found.related_member), 0)},
          {"message", {{"text", "The earlier file with the same CRC-32"}}}}});
  Json properties = {{"severity", findings::severity_name(found.severity)}};
  if (!config.empty()) properties["config"] = config;
  if (!path_of(found).empty()) properties["path"] = std::string(path_of(found));
  if (found.sized) {
    properties["size"] = found.size;
    properties["storedSize"] = found.stored_size;
  }
  if (!found.keep.empty()) properties["keep"] = found.keep;
  result["properties"] = std::move(properties);
  write_result(json, result);
}

void sarif_write_hint(JsonWriter& json, const Places& places, const Hint& hint) {
  std::size_t index = k_hint_rules;
  while (index < k_hint_rules + k_hint_kinds &&
         std::string_view(k_hint_forms[index - k_hint_rules].name) != hint.kind)
    ++index;
  const Json result = {
      {"ruleId", "hint/" + std::string(hint.kind)},
      {"ruleIndex", index},
      {"level", "note"},
      {"message", {{"text", hint.message}}},
      {"locations", Json::array({{{"physicalLocation", physical_location(places, hint.member,
                                                                         hint.file, hint.line)}}})},
      {"properties", {{"severity", "note"}, {"hint", true}}}};
  write_result(json, result);
}

void sarif_end_run(JsonWriter& json) {
  json_end_array(json);
  json_end_object(json);
}

void sarif_end_log(JsonWriter& json) {
  json_end_array(json);
  json_end_object(json);
  write_text(*json.out, "\n");
}

} // namespace ztd_audit
