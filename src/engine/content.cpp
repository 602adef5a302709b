// Reading scene content: JSON files, included object lists, prefabs, and field values
// checked against each component class's one declaration of its fields.
#include "engine/content.hpp"

#include <fstream>
#include <map>
#include <iostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/registry.hpp"

namespace rs {

using nlohmann::json;

// An issue with neither object nor component gives "file: message", and a field is shown only
// together with its component. For file a.json, object Crane, component Mover and field speed the
// line reads "a.json: object 'Crane', Mover.speed: message".
std::string ContentIssue::text() const {
    std::string out = file;
    if (object.empty() && component.empty()) return out + ": " + message;
    out += ":";
    if (!object.empty()) out += " object '" + object + "'";
    if (!component.empty()) out += (object.empty() ? " " : ", ") + component + (field.empty() ? "" : "." + field);
    return out + ": " + message;
}

ContentLoader::ContentLoader(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}

namespace {

// Line and column (from 1) of a byte offset in a text.
std::pair<std::size_t, std::size_t> lineAndColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

std::string place(const std::string& shown, const std::string& text, std::size_t offset) {
    const auto [line, col] = lineAndColumn(text, offset);
    return shown + ":" + std::to_string(line) + ":" + std::to_string(col);
}

// Walks the text of a parsed JSON document once, without recursion: refuses nesting deeper
// than kMaxJsonDepth (values are copied recursively later on) and notes every key that
// appears twice in one object (JSON keeps only the last one, in silence).
void scanJson(const std::string& text, const std::string& shown, std::vector<std::string>& duplicates) {
    // One open bracket of the document. expectKey is true after '{' and after a comma in an
    // object, which is how a string standing as a key is told from one standing as a value; a list
    // leaves it false and its key set empty.
    struct Level {
        bool object;
        bool expectKey;
        std::set<std::string> keys;
    };
    std::vector<Level> stack;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"') {
            // The opening quote is remembered because a repeated key is reported at its start,
            // while i runs on to the closing quote. Consuming the string here also keeps brackets
            // and commas inside it from being taken for structure.
            const std::size_t start = i;
            bool escaped = false;
            for (++i; i < text.size(); ++i) {
                // The character after a backslash is stepped over, so that an escaped quote does
                // not end the string.
                if (text[i] == '\\') escaped = true, ++i;
                else if (text[i] == '"') break;
            }
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                // The next string in this object is then the value, not another key, until a comma
                // turns the switch on again.
                stack.back().expectKey = false;
                std::string key = text.substr(start + 1, i - start - 1);
                // A key spelt with escapes is compared by what it says.
                if (escaped) key = json::parse(text.substr(start, i - start + 1)).get<std::string>();
                // The set refuses a second insertion. A key given three times therefore yields two
                // notes, placed at the second and third occurrence.
                if (!stack.back().keys.insert(key).second)
                    duplicates.push_back(place(shown, text, start) + ": the key \"" + key +
                                         "\" appears twice in one object; only the last one counts");
            }
        } else if (ch == '{' || ch == '[') {
            // Checked before the new level is pushed, so exactly kMaxJsonDepth open levels are
            // accepted and the bracket that would open one more is refused at its own place.
            if (stack.size() >= static_cast<std::size_t>(kMaxJsonDepth))
                throw ContentError(place(shown, text, i) + ": nested more than " + std::to_string(kMaxJsonDepth) +
                                   " levels deep (lists and objects inside each other)");
            stack.push_back({ch == '{', ch == '{', {}});
        } else if (ch == '}' || ch == ']') {
            if (!stack.empty()) stack.pop_back();
        } else if (ch == ',') {
            if (!stack.empty() && stack.back().object) stack.back().expectKey = true;
        }
    }
}

// Reads a JSON file; a parse error names the file, line and column. Keys that appear twice
// in one object are added to `duplicates`, one line each.
json readJson(const std::filesystem::path& file, const std::string& shown, std::vector<std::string>& duplicates) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    // On some platforms a directory can be opened as a stream and fails only when read, so it is
    // ruled out by name here and gets the same message as a missing file.
    if (!in || std::filesystem::is_directory(file, ec)) throw ContentError(shown + ": cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        const auto cut = what.find("parse error");
        // The library puts its own exception tag in front of the text; the message is kept from
        // "parse error" on.
        if (cut != std::string::npos) what = what.substr(cut);
        // e.byte counts the characters read, the offending one included.
        throw ContentError(place(shown, text, e.byte ? e.byte - 1 : 0) + ": not valid JSON (" + what + ")");
    } catch (const json::exception& e) {
        // A number too large for any type (1e400): the parser names the number, not the place.
        throw ContentError(shown + ": not valid JSON (" + e.what() + ")");
    }
    // The scan runs only on text that has already parsed, and relies on it: quotes are closed,
    // brackets match, and a string after '{' or a comma in an object is a key.
    scanJson(text, shown, duplicates);
    return j;
}

}  // namespace

// A file as parsed, with the keys it repeats, kept between builds by keepParsedFiles().
struct ParsedFile {
    json value;
    std::vector<std::string> duplicates;
};

// Parsed files by path, each with the size and change time it had when read. Entries are shared
// and constant: replacing one here leaves a build that still holds the former parse with valid
// data.
struct ParsedFiles {
    struct Kept {
        std::uintmax_t size;
        std::filesystem::file_time_type changed;
        std::shared_ptr<const ParsedFile> file;
    };
    std::map<std::string, Kept> byPath;
};

void ContentLoader::keepParsedFiles() {
    // Calling this again keeps what has been gathered so far. While parsed_ is null, a build
    // parses its files anew.
    if (!parsed_) parsed_ = std::make_shared<ParsedFiles>();
}

namespace {

// Reads and parses a file, or takes it as parsed before while it is unchanged.
std::shared_ptr<const ParsedFile> parseFile(const std::filesystem::path& file, const std::string& shown,
                                            ParsedFiles* kept) {
    // Size and time are taken before the file is read. If it changes during the read, the entry
    // carries the older stamp, and the next request sees a difference and parses again.
    std::error_code sizeError, timeError;
    const std::uintmax_t size = kept ? std::filesystem::file_size(file, sizeError) : 0;
    const auto changed = kept ? std::filesystem::last_write_time(file, timeError) : std::filesystem::file_time_type{};
    // When either query fails, nothing is looked up or stored, and readJson reports a file that
    // cannot be read.
    const bool keep = kept && !sizeError && !timeError;
    if (keep) {
        auto it = kept->byPath.find(file.string());
        if (it != kept->byPath.end() && it->second.size == size && it->second.changed == changed) return it->second.file;
    }
    auto parsed = std::make_shared<ParsedFile>();
    parsed->value = readJson(file, shown, parsed->duplicates);
    // Reached only after a successful parse, since readJson throws otherwise; a broken file leaves
    // no new entry and is read again next time.
    if (keep) kept->byPath[file.string()] = {size, changed, parsed};
    return parsed;
}

// A path named inside content (an include, a prefab, a scene file of the build list): it
// must stay inside the content folder, also when a symbolic link on the way points elsewhere.
std::filesystem::path insideContent(const std::filesystem::path& dir, const std::string& rel,
                                    const std::string& from, const std::string& what) {
    const std::string refused = from + ": " + what + " \"" + rel + "\" must lie inside the content folder";
    // The spelling is checked first. Two dots in a row are refused wherever they stand, so a file
    // named "a..b.json" cannot be used either.
    if (rel.empty() || rel.find("..") != std::string::npos || rel[0] == '/') throw ContentError(refused);
    std::error_code ec;
    // Links are resolved as far as the path exists, so a missing file still passes through here
    // and is reported when it is read.
    const std::filesystem::path root = std::filesystem::weakly_canonical(dir, ec);
    if (ec) return dir / rel;  // the folder itself is out of reach: reading says so
    const std::filesystem::path real = std::filesystem::weakly_canonical(dir / rel, ec);
    if (ec) return dir / rel;
    // With the folder at /c, /c/objs/a.json becomes "objs/a.json", while a link leading to
    // /x/a.json becomes "../x/a.json" and is refused by its first part. An empty result means that
    // no relative path could be formed.
    const std::filesystem::path inside = real.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") throw ContentError(refused);
    return dir / rel;
}

// One field value waiting for the second pass, when every object exists.
struct PendingField {
    Component* component;
    const FieldInfo* field;
    json value;
    std::string file;
    GameObject* fileRoot;  // relative paths start here; null means the scene's top
};

// Builds one scene in two passes. sceneFile creates objects and components, and queues field
// values in pending_; applyFields then sets them, so a field may refer to an object or material
// that comes later in the content. The FieldContext methods read current_ and therefore work only
// while applyFields runs. Mistakes that can be passed over are added to the issues, while a
// ContentError ends the build.
class Builder : public FieldContext {
public:
    Builder(const std::filesystem::path& dir, Scene& scene, std::vector<ContentIssue>& issues, ParsedFiles* kept)
        : dir_(dir), kept_(kept), scene_(scene), issues_(issues) {}

    void sceneFile(const std::string& rel) {
        const json& j = read(insideContent(dir_, rel, "scenes.json", "the scene file"), rel);
        if (!j.is_object()) throw ContentError(rel + ": a scene file holds one object with \"objects\"");
        // Materials from included files and prefabs come in later, as the objects are read, and
        // replace those of the same name. Fields look materials up in the second pass and so see
        // the final set.
        readMaterials(j, rel);
        for (auto& [k, v] : j.items())
            if (k != "objects" && k != "materials" && k != "comment")
                issue(rel, "", "", "", "unknown key \"" + k + "\"");
        // A scene file without "objects" is accepted and gives an empty scene.
        if (j.contains("objects")) objectList(j["objects"], rel, nullptr, nullptr);
    }

    void applyFields() {
        // The order of the queue matters: a prefab's own values stand before those of an
        // instance's "set". If the prefab gives speed 2 and the instance 5, both are set in that
        // order and the instance has the last word.
        for (auto& p : pending_) {
            file_ = &p.file;
            // Tells resolve, material and fault which value is being set, and so where relative
            // paths start and whom to name in an issue.
            current_ = &p;
            p.field->set(*p.component, p.value, *this);
        }
        current_ = nullptr;
    }

    // --- FieldContext ---
    GameObject* resolve(const std::string& path) override {
        GameObject* found = nullptr;
        // A path is relative when it is not empty, does not begin with '/' and its value was
        // written in a prefab; it then starts at that instance's root, with "." meaning the root
        // itself. Other paths are searched from the top of the scene. A miss is reported and gives
        // null, so setters must accept null.
        if (!path.empty() && path[0] != '/' && current_->fileRoot) {
            if (path == ".") return current_->fileRoot;
            found = scene_.findPath(path, current_->fileRoot);
        } else {
            found = scene_.findPath(path);
        }
        if (!found) fault("refers to \"" + path + "\", which is not in the scene");
        return found;
    }
    const Material* material(const std::string& name) override {
        auto it = scene_.materials.find(name);
        if (it == scene_.materials.end()) {
            fault("names the material \"" + name + "\", which the scene does not define");
            return nullptr;
        }
        // This points into the scene's own table, which gains no entries during the second pass
        // because readMaterials runs in the first.
        return &it->second;
    }
    void fault(const std::string& message) override {
        // Adds an issue and returns, so the remaining queued fields are still set.
        issue(current_->file, current_->component->gameObject().path(), current_->component->typeName(),
              current_->field->name, message);
    }
    void checkBinding(const Binding& b) override {
        // "GameObject" names the object itself, so it is handled before the registry of component
        // types is asked.
        if (b.component == "GameObject") {
            if (b.method != "SetActive" || !std::holds_alternative<bool>(b.arg))
                fault("a GameObject binding offers only SetActive with a true/false \"arg\"");
            return;
        }
        const ComponentType* t = Registry::get().find(b.component);
        if (!t) return fault("binds to the unknown component \"" + b.component + "\"");
        const MethodInfo* m = t->method(b.method);
        if (!m) return fault("binds to \"" + b.component + "." + b.method + "\", which is not a public method");
        // Whether the component is present can be checked only when the binding has a target;
        // without one, the checks of type and method are all there is.
        if (GameObject* o = b.target.tryGet()) {
            bool has = false;
            for (auto& c : o->components()) has = has || c->typeName() == b.component;
            if (!has) fault("binds to " + b.component + " on '" + o->path() + "', which does not carry it");
        }
    }

private:
    // The file's value stays alive as long as this builder.
    const json& read(const std::filesystem::path& path, const std::string& rel) {
        // held_ stores shared pointers, so the returned reference stays valid when the vector
        // grows and when the kept entry is replaced.
        held_.push_back(parseFile(path, rel, kept_));
        // Each note reads "file:LINE:COLUMN: what"; the place stands where the file name does.
        for (auto& d : held_.back()->duplicates) {
            // The search starts after the file name, so a ": " within the name does not split the
            // note. "a.json:3:5: the key ..." becomes the file "a.json:3:5" and the message after
            // it.
            const auto colon = d.find(": ", rel.size());
            issue(d.substr(0, colon), "", "", "", d.substr(colon + 2));
        }
        return held_.back()->value;
    }

    void issue(std::string file, std::string object, std::string component, std::string field, std::string msg) {
        issues_.push_back({std::move(file), std::move(object), std::move(component), std::move(field), std::move(msg)});
    }

    // A material is a colour [r, g, b(, a)], or {"color": [...], "surface": "gravel"}. A colour
    // alone named like a surface ("grass", "water") takes that surface.
    void readMaterials(const json& j, const std::string& file) {
        if (!j.contains("materials")) return;
        if (!j["materials"].is_object()) return issue(file, "", "", "", "\"materials\" must map names to colours");
        for (auto& [name, entry] : j["materials"].items()) {
            const json* v = &entry;
            // The name supplies a default surface, which an explicit "surface" replaces further
            // down; a name that is no surface gives Plain.
            Surface surface = surfaceFromName(name).value_or(Surface::Plain);
            if (entry.is_object()) {
                // "color" is required, and a key other than the two known ones rejects the entry,
                // so a misspelt "surface" is reported instead of being ignored.
                bool ok = entry.contains("color");
                for (auto& [k, unused] : entry.items()) ok = ok && (k == "color" || k == "surface");
                if (!ok) {
                    issue(file, "", "", "", "material \"" + name + "\" must be a colour or {\"color\": [r, g, b, a], \"surface\": NAME}");
                    continue;
                }
                if (entry.contains("surface")) {
                    const auto s = entry["surface"].is_string() ? surfaceFromName(entry["surface"].get<std::string>())
                                                                : std::nullopt;
                    if (!s) {
                        issue(file, "", "", "", "material \"" + name + "\" has an unknown surface (one of plain, grass, gravel, earth, rock, wood, steel, concrete, water)");
                        continue;
                    }
                    surface = *s;
                }
                v = &entry["color"];
            }
            const json& c = *v;
            bool numbers = c.is_array() && (c.size() == 3 || c.size() == 4);
            bool inRange = true;
            // The loop stops at the first entry that is not a number, and the range test reads a
            // channel only once it is known to be one. Length and kind are thus settled before the
            // range is reported.
            for (std::size_t i = 0; numbers && i < c.size(); ++i) {
                numbers = c[i].is_number();
                inRange = inRange && numbers && c[i].get<double>() >= 0 && c[i].get<double>() <= 1;
            }
            if (!numbers) {
                issue(file, "", "", "", "material \"" + name + "\" must be a colour [r, g, b, a]");
                continue;
            }
            if (!inRange) {
                issue(file, "", "", "", "material \"" + name + "\": colour channels must lie from 0 to 1");
                continue;
            }
            // Three channels mean fully opaque: [0.2, 0.4, 0.6] gets an alpha of 1.
            Color color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f};
            // Assignment, not insertion: the definition read last wins.
            scene_.materials[name] = Material{name, color, surface};
        }
    }

    // A list of objects; entries may be {"include": "file"} to splice in another file's objects.
    void objectList(const json& list, const std::string& file, GameObject* parent, GameObject* fileRoot) {
        if (!list.is_array()) throw ContentError(file + ": \"objects\" and \"children\" must be lists");
        for (auto& o : list) {
            if (o.is_object() && o.contains("include")) {
                if (!o["include"].is_string()) throw ContentError(file + ": \"include\" must name a file");
                const std::string rel = o["include"].get<std::string>();
                const std::filesystem::path path = insideContent(dir_, rel, file, "included file");
                // "a.json" and "./a.json" are one file: a cycle must not hide behind spelling.
                const std::string key = std::filesystem::path(rel).lexically_normal().string();
                // including_ holds the files open on the way down to here, not all files read so
                // far. The same file may therefore be spliced in twice side by side, but not
                // inside itself. Prefabs share the set under "prefabs/NAME.json", so a cycle
                // through both kinds is found too.
                if (including_.count(key)) throw ContentError(file + ": \"" + rel + "\" includes itself");
                including_.insert(key);
                const json& inc = read(path, rel);
                if (!inc.is_object() || !inc.contains("objects"))
                    throw ContentError(rel + ": an included file holds one object with \"objects\"");
                readMaterials(inc, rel);
                // The objects join the parent of the include entry, but the file root is null:
                // relative paths written in an included file start at the scene's top, even when a
                // prefab includes it.
                objectList(inc["objects"], rel, parent, nullptr);
                including_.erase(key);
            } else {
                object(o, file, parent, fileRoot);
            }
        }
    }

    GameObject& create(GameObject* parent, const std::string& name) {
        return parent ? parent->addChild(name) : scene_.addRoot(name);
    }

    GameObject* object(const json& o, const std::string& file, GameObject* parent, GameObject* fileRoot) {
        const std::string where = parent ? parent->path() + "/…" : "top level";
        if (!o.is_object()) throw ContentError(file + ": an object under " + where + " must be a JSON object");
        // An object at the top has depth 1. The nesting limit of a single file is not enough here,
        // because includes and prefabs add their levels to those of the objects around them.
        int depth = 1;
        for (const GameObject* p = parent; p; p = p->parent()) ++depth;
        if (depth > kMaxObjectDepth)
            throw ContentError(file + ": an object under " + where + " lies more than " +
                               std::to_string(kMaxObjectDepth) + " levels deep");
        // Handled before the name is required, since an instance may leave it out and take the
        // prefab's.
        if (o.contains("prefab")) return prefabInstance(o, file, parent, fileRoot);
        if (!o.contains("name") || !o["name"].is_string())
            throw ContentError(file + ": an object under " + where + " has no \"name\"");
        GameObject& go = create(parent, o["name"].get<std::string>());
        body(go, o, file, fileRoot, false);
        return &go;
    }

    // The parts every object may have: tag, shown flag, transform, components, children.
    void body(GameObject& go, const json& o, const std::string& file, GameObject* fileRoot, bool instance) {
        // Serves plain objects, prefab contents and instances alike. Wrong values for tag, shown
        // flag and transform are reported and leave the object as it was, while "components" or
        // "children" that are not lists end the build.
        static const std::set<std::string> known = {"name", "tag", "active", "position", "rotation", "scale",
                                                    "components", "children", "comment", "prefab", "set", "attach"};
        for (auto& [k, v] : o.items())
            if (!known.count(k)) issue(file, go.path(), "", "", "unknown key \"" + k + "\"");
        if (o.contains("tag")) {
            if (o["tag"].is_string()) go.setTag(o["tag"].get<std::string>());
            else issue(file, go.path(), "", "", "\"tag\" must be a text");
        }
        if (o.contains("active")) {
            if (o["active"].is_boolean()) go.setActive(o["active"].get<bool>());
            else issue(file, go.path(), "", "", "\"active\" must be true or false");
        }
        // The setter runs only when all three numbers pass, so a bad entry never leaves a vector
        // half set.
        auto vec = [&](const char* key, auto setter) {
            if (!o.contains(key)) return;
            const json& v = o[key];
            if (v.is_array() && v.size() == 3 && fitsFloat(v[0]) && fitsFloat(v[1]) && fitsFloat(v[2]))
                setter(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
            else
                issue(file, go.path(), "", "", std::string("\"") + key +
                                                   "\" must be three numbers [x, y, z], each within the range of a float");
        };
        vec("position", [&](Vec3 v) { go.setLocalPosition(v); });
        vec("rotation", [&](Vec3 v) { go.setLocalEulerAngles(v); });
        vec("scale", [&](Vec3 v) { go.setLocalScale(v); });
        if (o.contains("components")) {
            if (!o["components"].is_array()) throw ContentError(file + ": \"components\" of '" + go.path() + "' must be a list");
            for (auto& c : o["components"]) component(go, c, file, fileRoot);
        }
        // Children keep the file root, so that relative paths anywhere in a prefab's tree start at
        // the same instance.
        if (o.contains("children")) objectList(o["children"], file, &go, instance ? fileRoot : fileRoot);
    }

    void component(GameObject& go, const json& c, const std::string& file, GameObject* fileRoot) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            return issue(file, go.path(), "", "", "a component needs a \"type\"");
        const std::string type = c["type"].get<std::string>();
        Component* comp = go.addComponent(type);
        // A null result means the type is not known; the entry's fields are then dropped along
        // with it.
        if (!comp) return issue(file, go.path(), type, "", "is not a known component type");
        fields(*comp, c, file, fileRoot);
    }

    void fields(Component& comp, const json& c, const std::string& file, GameObject* fileRoot) {
        for (auto& [key, value] : c.items()) {
            if (key == "type" || key == "comment") continue;
            // The switch is not a declared field. It is set at once, in the first pass, whereas
            // declared fields wait for the second.
            if (key == "enabled") {
                if (value.is_boolean()) comp.setEnabled(value.get<bool>());
                else issue(file, comp.gameObject().path(), comp.typeName(), key, "must be true or false");
                continue;
            }
            const FieldInfo* f = comp.type().field(key);
            if (!f) {
                issue(file, comp.gameObject().path(), comp.typeName(), key, "is not a field of " + comp.typeName());
                continue;
            }
            // A field can be known to the class and still be closed to content; the issue tells
            // class-wide fields from working state.
            if (!f->contentSettable) {
                issue(file, comp.gameObject().path(), comp.typeName(), key,
                      f->classWide ? "is class-wide and cannot be set by content" : "is working state and cannot be set by content");
                continue;
            }
            pending_.push_back({&comp, f, value, file, fileRoot});
        }
    }

    GameObject* prefabInstance(const json& o, const std::string& file, GameObject* parent, GameObject* fileRoot) {
        if (!o["prefab"].is_string()) throw ContentError(file + ": \"prefab\" must name a prefab");
        const std::string name = o["prefab"].get<std::string>();
        // The name goes into a path and into the cycle check, so it must be a single plain part
        // with one spelling.
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            throw ContentError(file + ": prefab \"" + name + "\" must be a plain name from prefabs/");
        const std::string rel = "prefabs/" + name + ".json";
        if (including_.count(rel)) throw ContentError(file + ": prefab \"" + name + "\" contains itself");
        including_.insert(rel);
        // A prefab placed many times is read once per scene.
        auto cached = prefabs_.find(rel);
        // The cache holds addresses of values kept alive by held_. A prefab that repeats a key is
        // therefore noted once per scene, not once per instance.
        if (cached == prefabs_.end())
            cached = prefabs_.emplace(rel, &read(insideContent(dir_, rel, file, "prefab"), rel)).first;
        const json& p = *cached->second;
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
            throw ContentError(rel + ": a prefab holds one object with a \"name\"");
        // Runs for each placement, so the prefab's materials are defined anew every time and
        // replace others of the same name read in between.
        readMaterials(p, rel);
        const std::string objName = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                                : p["name"].get<std::string>();
        GameObject& go = create(parent, objName);
        json inner = p;
        // body would report "materials" as an unknown key. The cached value is constant and shared
        // by later instances, so the key is removed from a copy.
        inner.erase("materials");
        // The new object is passed as the file root: paths in the prefab's fields stay within the
        // instance, unless they begin with '/'.
        body(go, inner, rel, &go, true);
        // The prefab counts as open only while its own content is built, so the instance may
        // attach another copy of the same prefab beneath it.
        including_.erase(rel);
        // The instance's own keys override the prefab's.
        json outer = o;
        outer.erase("prefab");
        outer.erase("name");
        json overrides = outer.contains("set") ? outer["set"] : json::object();
        outer.erase("set");
        json attached = outer.contains("attach") ? outer["attach"] : json::object();
        outer.erase("attach");
        // These keys were written in the placing file, so their relative paths start at that
        // file's root, not at the prefab's. Components listed here go through addComponent; fields
        // of those the prefab already has are changed by "set".
        body(go, outer, file, fileRoot, false);
        // Objects the scene adds below the prefab's own objects ("attach": {"Boom/Hook": [...]}).
        if (!attached.is_object()) {
            issue(file, go.path(), "", "", "\"attach\" must map object paths to lists of objects");
        } else {
            // Attached objects are created before "set" is worked through, so "set" can name them
            // as well.
            for (auto& [path, list] : attached.items()) {
                GameObject* target = path == "." ? &go : scene_.findPath(path, &go);
                if (!target) {
                    issue(file, go.path(), "", "", "\"attach\" names \"" + path + "\", which the prefab does not have");
                    continue;
                }
                objectList(list, file, target, fileRoot);
            }
        }
        if (!overrides.is_object()) return issue(file, go.path(), "", "", "\"set\" must map object paths to components"), &go;
        for (auto& [path, comps] : overrides.items()) {
            GameObject* target = path == "." ? &go : scene_.findPath(path, &go);
            if (!target) {
                issue(file, go.path(), "", "", "\"set\" names \"" + path + "\", which the prefab does not have");
                continue;
            }
            if (!comps.is_object()) {
                issue(file, target->path(), "", "", "\"set\" must map component types to their fields");
                continue;
            }
            for (auto& [type, values] : comps.items()) {
                // The object's own shown flag: "GameObject": {"active": false}.
                if (type == "GameObject") {
                    if (values.is_object() && values.size() == 1 && values.contains("active") &&
                        values["active"].is_boolean())
                        target->setActive(values["active"].get<bool>());
                    else
                        issue(file, target->path(), type, "", "\"set\" of a GameObject takes only {\"active\": true or false}");
                    continue;
                }
                Component* comp = nullptr;
                // The search does not stop at a match: if an object carries two components of one
                // type, the last of them takes the values.
                for (auto& c : target->components())
                    if (c->typeName() == type) comp = c.get();
                if (!comp) {
                    issue(file, target->path(), type, "", "\"set\" names a component the object does not carry");
                    continue;
                }
                if (!values.is_object()) {
                    issue(file, target->path(), type, "", "\"set\" must give this component's fields as an object");
                    continue;
                }
                // Queued behind the prefab's own values, which is what makes them override.
                // Relative paths in them start at the root of the placing file.
                fields(*comp, values, file, fileRoot);
            }
        }
        return &go;
    }

    // Refers to the loader's own path, so a Builder must not outlive the loader that made it;
    // build keeps it as a local.
    const std::filesystem::path& dir_;
    ParsedFiles* kept_;
    std::vector<std::shared_ptr<const ParsedFile>> held_;  // every file read by this build
    std::map<std::string, const json*> prefabs_;           // read so far, by file
    Scene& scene_;
    std::vector<ContentIssue>& issues_;
    std::vector<PendingField> pending_;
    std::set<std::string> including_;
    const std::string* file_ = nullptr;
    PendingField* current_ = nullptr;
};

}  // namespace

std::vector<SceneEntry> ContentLoader::buildList() const {
    std::vector<std::string> duplicates;
    const json j = readJson(dir_ / "scenes.json", "scenes.json", duplicates);
    // The build list has no place for a second opinion: a repeated key is an error here.
    if (!duplicates.empty()) throw ContentError(duplicates.front());
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw ContentError("scenes.json: must hold {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    std::vector<SceneEntry> out;
    for (auto& s : j["scenes"]) {
        // Scenes are counted from 0 by the entries accepted so far, so a fault in the third entry
        // is reported as scene 2.
        if (!s.is_object() || !s.contains("name") || !s.contains("file") || !s["name"].is_string() ||
            !s["file"].is_string())
            throw ContentError("scenes.json: scene " + std::to_string(out.size()) + " needs a \"name\" and a \"file\"");
        const std::string name = s["name"].get<std::string>();
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].name == name)
                throw ContentError("scenes.json: scene " + std::to_string(out.size()) + " is named \"" + name +
                                   "\" like scene " + std::to_string(i) + "; scene names must differ");
        // The file is taken as written; whether it lies in the content folder is checked when the
        // scene is built.
        out.push_back({name, s["file"].get<std::string>()});
    }
    return out;
}

std::unique_ptr<Scene> ContentLoader::build(Engine& engine, const SceneEntry& entry, int buildIndex,
                                            std::vector<ContentIssue>& issues) const {
    auto scene = std::make_unique<Scene>(engine, entry.name, buildIndex);
    // The builder works on the scene in place and appends to the caller's list. If it throws, the
    // half-built scene is freed with its pointer and the issues found up to then remain in the
    // list.
    Builder b(dir_, *scene, issues, parsed_.get());
    try {
        b.sceneFile(entry.file.string());
        b.applyFields();
    } catch (const json::exception& e) {
        // A value of an unexpected kind that no check above caught: still one clear error.
        throw ContentError(entry.file.string() + ": " + e.what());
    }
    return scene;
}

SceneBuilder ContentLoader::builder() const {
    // The function returned may outlive this loader, so it captures a copy of the path instead of
    // the loader itself.
    std::filesystem::path dir = dir_;
    return [dir](Engine& engine, const SceneEntry& entry, int index) {
        std::vector<ContentIssue> issues;
        // Each call makes a fresh loader on which keepParsedFiles is not called, so files are read
        // from disk every time.
        auto scene = ContentLoader(dir).build(engine, entry, index, issues);
        for (auto& i : issues) {
            std::cerr << "content fault: " << i.text() << "\n";
            engine.trace().add("fault", i.text());
        }
        return scene;
    };
}

}  // namespace rs
