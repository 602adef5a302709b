// Reading scene content: JSON files, included object lists, prefabs, and field values
// checked against each component class's one declaration of its fields.
#include "engine/content.hpp"

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/registry.hpp"

namespace rs {

using nlohmann::json;

std::string ContentIssue::text() const {
    std::string out = file + ":";
    if (!object.empty()) out += " object '" + object + "'";
    if (!component.empty()) out += (object.empty() ? " " : ", ") + component + (field.empty() ? "" : "." + field);
    return out + ": " + message;
}

ContentLoader::ContentLoader(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}

namespace {

// Reads a JSON file; a parse error names the file, line and column.
json readJson(const std::filesystem::path& file, const std::string& shown) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(shown + ": cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::size_t line = 1, col = 1;
        // e.byte counts the characters read, the offending one included.
        for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string what = e.what();
        const auto cut = what.find("parse error");
        if (cut != std::string::npos) what = what.substr(cut);
        throw ContentError(shown + ":" + std::to_string(line) + ":" + std::to_string(col) + ": not valid JSON (" +
                           what + ")");
    }
}

// One field value waiting for the second pass, when every object exists.
struct PendingField {
    Component* component;
    const FieldInfo* field;
    json value;
    std::string file;
    GameObject* fileRoot;  // relative paths start here; null means the scene's top
};

class Builder : public FieldContext {
public:
    Builder(const std::filesystem::path& dir, Scene& scene, std::vector<ContentIssue>& issues)
        : dir_(dir), scene_(scene), issues_(issues) {}

    void sceneFile(const std::string& rel) {
        const json j = readJson(dir_ / rel, rel);
        if (!j.is_object()) throw ContentError(rel + ": a scene file holds one object with \"objects\"");
        readMaterials(j, rel);
        for (auto& [k, v] : j.items())
            if (k != "objects" && k != "materials" && k != "comment")
                issue(rel, "", "", "", "unknown key \"" + k + "\"");
        if (j.contains("objects")) objectList(j["objects"], rel, nullptr, nullptr);
    }

    void applyFields() {
        for (auto& p : pending_) {
            file_ = &p.file;
            current_ = &p;
            p.field->set(*p.component, p.value, *this);
        }
        current_ = nullptr;
    }

    // --- FieldContext ---
    GameObject* resolve(const std::string& path) override {
        GameObject* found = nullptr;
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
        return &it->second;
    }
    void fault(const std::string& message) override {
        issue(current_->file, current_->component->gameObject().path(), current_->component->typeName(),
              current_->field->name, message);
    }
    void checkBinding(const Binding& b) override {
        if (b.component == "GameObject") {
            if (b.method != "SetActive" || !std::holds_alternative<bool>(b.arg))
                fault("a GameObject binding offers only SetActive with a true/false \"arg\"");
            return;
        }
        const ComponentType* t = Registry::get().find(b.component);
        if (!t) return fault("binds to the unknown component \"" + b.component + "\"");
        const MethodInfo* m = t->method(b.method);
        if (!m) return fault("binds to \"" + b.component + "." + b.method + "\", which is not a public method");
        if (GameObject* o = b.target.tryGet()) {
            bool has = false;
            for (auto& c : o->components()) has = has || c->typeName() == b.component;
            if (!has) fault("binds to " + b.component + " on '" + o->path() + "', which does not carry it");
        }
    }

private:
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
            Surface surface = surfaceFromName(name).value_or(Surface::Plain);
            if (entry.is_object()) {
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
            bool numbers = v->is_array() && (v->size() == 3 || v->size() == 4);
            for (std::size_t i = 0; numbers && i < v->size(); ++i) numbers = (*v)[i].is_number();
            if (!numbers) {
                issue(file, "", "", "", "material \"" + name + "\" must be a colour [r, g, b, a]");
                continue;
            }
            const json& c = *v;
            Color color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f};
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
                if (rel.find("..") != std::string::npos || (!rel.empty() && rel[0] == '/'))
                    throw ContentError(file + ": included file \"" + rel + "\" must lie inside the content folder");
                // "a.json" and "./a.json" are one file: a cycle must not hide behind spelling.
                const std::string key = std::filesystem::path(rel).lexically_normal().string();
                if (including_.count(key)) throw ContentError(file + ": \"" + rel + "\" includes itself");
                including_.insert(key);
                const json inc = readJson(dir_ / rel, rel);
                if (!inc.is_object() || !inc.contains("objects"))
                    throw ContentError(rel + ": an included file holds one object with \"objects\"");
                readMaterials(inc, rel);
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
        if (o.contains("prefab")) return prefabInstance(o, file, parent, fileRoot);
        if (!o.contains("name") || !o["name"].is_string())
            throw ContentError(file + ": an object under " + where + " has no \"name\"");
        GameObject& go = create(parent, o["name"].get<std::string>());
        body(go, o, file, fileRoot, false);
        return &go;
    }

    // The parts every object may have: tag, shown flag, transform, components, children.
    void body(GameObject& go, const json& o, const std::string& file, GameObject* fileRoot, bool instance) {
        static const std::set<std::string> known = {"name", "tag", "active", "position", "rotation", "scale",
                                                    "components", "children", "comment", "prefab", "set"};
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
        auto vec = [&](const char* key, auto setter) {
            if (!o.contains(key)) return;
            const json& v = o[key];
            if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
                setter(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
            else issue(file, go.path(), "", "", std::string("\"") + key + "\" must be three numbers [x, y, z]");
        };
        vec("position", [&](Vec3 v) { go.setLocalPosition(v); });
        vec("rotation", [&](Vec3 v) { go.setLocalEulerAngles(v); });
        vec("scale", [&](Vec3 v) { go.setLocalScale(v); });
        if (o.contains("components")) {
            if (!o["components"].is_array()) throw ContentError(file + ": \"components\" of '" + go.path() + "' must be a list");
            for (auto& c : o["components"]) component(go, c, file, fileRoot);
        }
        if (o.contains("children")) objectList(o["children"], file, &go, instance ? fileRoot : fileRoot);
    }

    void component(GameObject& go, const json& c, const std::string& file, GameObject* fileRoot) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            return issue(file, go.path(), "", "", "a component needs a \"type\"");
        const std::string type = c["type"].get<std::string>();
        Component* comp = go.addComponent(type);
        if (!comp) return issue(file, go.path(), type, "", "is not a known component type");
        fields(*comp, c, file, fileRoot);
    }

    void fields(Component& comp, const json& c, const std::string& file, GameObject* fileRoot) {
        for (auto& [key, value] : c.items()) {
            if (key == "type" || key == "comment") continue;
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
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            throw ContentError(file + ": prefab \"" + name + "\" must be a plain name from prefabs/");
        const std::string rel = "prefabs/" + name + ".json";
        if (including_.count(rel)) throw ContentError(file + ": prefab \"" + name + "\" contains itself");
        including_.insert(rel);
        const json p = readJson(dir_ / rel, rel);
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
            throw ContentError(rel + ": a prefab holds one object with a \"name\"");
        readMaterials(p, rel);
        const std::string objName = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                                : p["name"].get<std::string>();
        GameObject& go = create(parent, objName);
        json inner = p;
        inner.erase("materials");
        body(go, inner, rel, &go, true);
        including_.erase(rel);
        // The instance's own keys override the prefab's.
        json outer = o;
        outer.erase("prefab");
        outer.erase("name");
        json overrides = outer.contains("set") ? outer["set"] : json::object();
        outer.erase("set");
        body(go, outer, file, fileRoot, false);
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
                Component* comp = nullptr;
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
                fields(*comp, values, file, fileRoot);
            }
        }
        return &go;
    }

    const std::filesystem::path& dir_;
    Scene& scene_;
    std::vector<ContentIssue>& issues_;
    std::vector<PendingField> pending_;
    std::set<std::string> including_;
    const std::string* file_ = nullptr;
    PendingField* current_ = nullptr;
};

}  // namespace

std::vector<SceneEntry> ContentLoader::buildList() const {
    const json j = readJson(dir_ / "scenes.json", "scenes.json");
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw ContentError("scenes.json: must hold {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    std::vector<SceneEntry> out;
    for (auto& s : j["scenes"]) {
        if (!s.is_object() || !s.contains("name") || !s.contains("file") || !s["name"].is_string() ||
            !s["file"].is_string())
            throw ContentError("scenes.json: scene " + std::to_string(out.size()) + " needs a \"name\" and a \"file\"");
        out.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
    }
    return out;
}

std::unique_ptr<Scene> ContentLoader::build(Engine& engine, const SceneEntry& entry, int buildIndex,
                                            std::vector<ContentIssue>& issues) const {
    auto scene = std::make_unique<Scene>(engine, entry.name, buildIndex);
    Builder b(dir_, *scene, issues);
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
    std::filesystem::path dir = dir_;
    return [dir](Engine& engine, const SceneEntry& entry, int index) {
        std::vector<ContentIssue> issues;
        auto scene = ContentLoader(dir).build(engine, entry, index, issues);
        for (auto& i : issues) {
            std::cerr << "content fault: " << i.text() << "\n";
            engine.trace().add("fault", i.text());
        }
        return scene;
    };
}

}  // namespace rs
