// Build-time helper: joins the model description from a base document and the topics' fragments
// (data/desktop/README.md) into one compact JSON text, and fills the base's "topics" from the model
// pack's fragments so the two never drift apart.
// With --index, it also writes the index of models from its base (INDEX_BASE), the row of the
// description's model getting the description's topics, each capability titled by its name.
// Usage: tal_join_description OUT BASE --desc FRAGMENT... --pack PACK_FRAGMENT... [--index INDEX_BASE INDEX_OUT]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tal/json.hpp"
#include "write_if_changed.hpp"

namespace {

using tal::json::Value;

// Ends the process with status 1, so code after a failed check may rely on what was checked. The
// first argument is usually a path, but may also be a flag or a capability id.
[[noreturn]] void fail(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "tal_join_description: %s: %s\n", file.c_str(), why.c_str());
    std::exit(1);
}

// Returns only an object at the top level, so callers can walk its members without testing the
// shape again. An unreadable file, a parse error or another shape ends the run.
Value read_json(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = tal::json::parse(text);
    if (!parsed.ok()) fail(path, parsed.error.message);
    if (!parsed.value->is_object()) fail(path, "is not a JSON object");
    return std::move(*parsed.value);
}

// "alignment / pairwise" is shown under "Alignment".
std::string topic_name(const std::string& pack_topic) {
    // Without " / " the search gives npos and substr keeps the whole text. Only the first
    // character is raised, and the cast to unsigned char keeps toupper defined for bytes above
    // 127.
    std::string head = pack_topic.substr(0, pack_topic.find(" / "));
    if (!head.empty()) head[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(head[0])));
    return head;
}

// As read_json, but for a document whose top level is a list, which is the form of the index: one
// object per model.
Value read_json_array(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = tal::json::parse(text);
    if (!parsed.ok()) fail(path, parsed.error.message);
    if (!parsed.value->is_array()) fail(path, "is not a JSON array");
    return std::move(*parsed.value);
}

// The description's topics as index topics: [id, name, "procedure"] for each capability.
Value index_topics(const Value& description) {
    // "caps" and "topics" are dereferenced unchecked here and below: main has made sure that the
    // joined description has both before it gets this far.
    const Value* caps = description.find("caps");
    Value topics = Value::array();
    for (const auto& topic : description.find("topics")->items()) {
        Value triples = Value::array();
        for (const auto& id : topic.find("caps")->items()) {
            // The ids come from topics that main filled only with ids present in "caps", so the
            // check below mainly catches a capability whose "name" is absent or not a text.
            const Value* cap = caps->find(id.text());
            const Value* name = cap ? cap->find("name") : nullptr;
            if (!name || !name->is_string()) fail(id.text(), "has no name in the description");
            triples.push_back(Value::array({id, *name, Value::string("procedure")}));
        }
        Value entry = Value::object();
        entry.add("name", *topic.find("name"));
        entry.add("caps", std::move(triples));
        topics.push_back(std::move(entry));
    }
    return topics;
}

void write_index(const std::string& base_path, const std::string& out_path, const Value& description) {
    Value index = read_json_array(base_path);
    const Value* id = description.find("id");
    if (!id || !id->is_string()) fail(base_path, "the description has no id");
    bool found = false;
    // Rows with another id, or with none that is a text, pass through unchanged.
    for (auto& row : index.items()) {
        const Value* row_id = row.find("id");
        if (!row_id || !row_id->is_string() || row_id->text() != id->text()) continue;
        for (auto& [key, value] : row.members()) {
            if (key != "topics") continue;
            if (!value.is_array() || !value.items().empty())
                fail(base_path, "the topics of \"" + id->text() + "\" must be empty: the build fills them");
            // Assigning in place keeps "topics" where it stood among the row's members.
            value = index_topics(description);
            found = true;
        }
    }
    // Reached both when no row has the description's id and when the matching row has no "topics"
    // member to fill.
    if (!found) fail(base_path, "has no row \"" + id->text() + "\" with topics");
    if (!tools::write_if_changed(out_path, tal::json::write(index))) fail(out_path, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tal_join_description OUT BASE --desc FRAGMENT... --pack PACK_FRAGMENT...\n");
        return 2;
    }
    std::string out_path = argv[1];
    std::string base_path = argv[2];
    std::vector<std::string> desc_parts, pack_parts, index_paths;
    // The list chosen by the latest flag. It stays null until a flag is seen, which is how a stray
    // path before the first flag is caught.
    std::vector<std::string>* into = nullptr;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--desc") into = &desc_parts;
        else if (arg == "--pack") into = &pack_parts;
        else if (arg == "--index") into = &index_paths;
        else if (!into) fail(arg, "given before --desc or --pack");
        else into->push_back(arg);
    }
    // These two paths are told apart by position, base first and output second, so they are not
    // sorted as the fragments below are.
    if (!index_paths.empty() && index_paths.size() != 2) fail("--index", "takes the index base and the output");
    // Fragments join in file-name order whatever order the build lists them in.
    std::sort(desc_parts.begin(), desc_parts.end());
    std::sort(pack_parts.begin(), pack_parts.end());

    Value base = read_json(base_path);
    Value caps = Value::object();
    Value explain = Value::object();
    // One set per section: an id may stand once in "caps" and once in "explain", but not twice in
    // either, across all fragments. seen_caps later also decides which pack procedures are listed.
    std::set<std::string> seen_caps, seen_explain;
    for (const auto& path : desc_parts) {
        Value part = read_json(path);
        for (auto& [key, value] : part.members()) {
            Value* target = nullptr;
            std::set<std::string>* seen = nullptr;
            if (key == "caps") target = &caps, seen = &seen_caps;
            else if (key == "explain") target = &explain, seen = &seen_explain;
            else fail(path, "holds the key \"" + key + "\"; a fragment holds only \"caps\" and \"explain\"");
            if (!value.is_object()) fail(path, "\"" + key + "\" is not an object");
            for (auto& [id, record] : value.members()) {
                if (!seen->insert(id).second) fail(path, "\"" + key + "\" repeats \"" + id + "\"");
                target->add(id, std::move(record));
            }
        }
    }

    // The topics: every capability the description holds, under its pack topic, topics in
    // alphabetical order and capabilities in pack order.
    std::map<std::string, Value> topics;
    for (const auto& path : pack_parts) {
        Value part = read_json(path);
        const Value* procedures = part.find("procedures");
        // A pack fragment without a list of procedures adds nothing and is no error.
        if (!procedures || !procedures->is_array()) continue;
        for (const auto& record : procedures->items()) {
            const Value* key = record.find("key");
            const Value* topic = record.find("topic");
            // Checked before the filter below, so a malformed procedure stops the build even if
            // the description does not hold it.
            if (!key || !key->is_string() || !topic || !topic->is_string())
                fail(path, "a procedure lacks key or topic");
            // Filtering before the topic is created means that a topic with no described
            // capability never appears.
            if (!seen_caps.count(key->text())) continue;
            // try_emplace makes the list on first sight and otherwise returns the existing one, so
            // subtopics merge: keys "a" under "alignment / pairwise" and "b" under "alignment /
            // multiple" give "Alignment" with ["a", "b"].
            auto [it, fresh] = topics.try_emplace(topic_name(topic->text()), Value::array());
            (void)fresh;
            it->second.push_back(Value::string(key->text()));
        }
    }
    Value topic_list = Value::array();
    for (auto& [name, list] : topics) {
        Value entry = Value::object();
        entry.add("name", Value::string(name));
        entry.add("caps", std::move(list));
        topic_list.push_back(std::move(entry));
    }

    Value joined = Value::object();
    // Walking the base keeps its member order in the output, with the three built sections put
    // where their placeholders stand.
    for (auto& [key, value] : base.members()) {
        if (key == "caps" || key == "explain" || key == "topics") {
            // Only {} or [] counts as empty; null or a text is refused as well.
            bool empty = (value.is_object() && value.members().empty()) || (value.is_array() && value.items().empty());
            if (!empty) fail(base_path, "\"" + key + "\" must be empty: the build fills it");
        }
        if (key == "caps") joined.add(key, std::move(caps));
        else if (key == "explain") joined.add(key, std::move(explain));
        else if (key == "topics") joined.add(key, std::move(topic_list));
        else joined.add(key, std::move(value));
    }
    // The loop above adds a section only where the base has its key, so without this check a
    // missing placeholder would silently drop that section from the output.
    for (const char* key : {"caps", "explain", "topics"})
        if (!joined.find(key)) fail(base_path, std::string("lacks the key \"") + key + "\"");
    if (!tools::write_if_changed(out_path, tal::json::write(joined))) fail(out_path, "cannot be written");
    // Runs last because it reads the finished topics and names from joined. OUT is already written
    // by then, so a failure in the index leaves it in place and still exits with 1.
    if (!index_paths.empty()) write_index(index_paths[0], index_paths[1], joined);
    return 0;
}
