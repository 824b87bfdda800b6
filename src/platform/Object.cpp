/*
 * Keeps the name-to-class table behind creation by name and answers whether one class derives from
 * another. IMPLEMENT_DYNCREATE fills the table during static initialisation.
 */
#include "platform/Object.h"

#include <map>
#include <string>

namespace platform {
namespace {
// A function-local static is built on first use, so classes can register from other source files
// in whatever order those are initialised.
std::map<std::string, const RuntimeClass*, std::less<>>& Registry() {
    static std::map<std::string, const RuntimeClass*, std::less<>> registry;
    return registry;
}
}  // namespace

const RuntimeClass Object::classObject{"Object", nullptr, nullptr};

const RuntimeClass* Object::GetRuntimeClass() const { return &classObject; }

bool RuntimeClass::IsDerivedFrom(const RuntimeClass* other) const {
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const RuntimeClass* c = this; c; c = c->base)
        if (c == other) return true;
    return false;
}

const RuntimeClass* RuntimeClass::FromName(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

bool RuntimeClass::Register(const RuntimeClass* cls) {
    // A second class of the same name replaces the first.
    Registry()[cls->className] = cls;
    return true;
}

}  // namespace platform
