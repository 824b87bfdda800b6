#pragma once
// Runtime classes: pages and indicators are created by name or by a table of
// classes, so each such class carries a record with its name, its base and a
// factory.

#include <string_view>

namespace platform {

class Object;

struct RuntimeClass {
    const char* className = "";
    Object* (*createObject)() = nullptr;  // null when the class cannot be created dynamically
    const RuntimeClass* base = nullptr;

    Object* CreateObject() const { return createObject ? createObject() : nullptr; }
    bool IsDerivedFrom(const RuntimeClass* other) const;
    // The registered class of that name, or null.
    static const RuntimeClass* FromName(std::string_view name);
    // Registers a class so FromName finds it; done by IMPLEMENT_DYNCREATE.
    static bool Register(const RuntimeClass* cls);
};

class Object {
public:
    virtual ~Object() = default;
    virtual const RuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const RuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    static const RuntimeClass classObject;
};

}  // namespace platform

#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                               \
public:                                                                    \
    static const ::platform::RuntimeClass class##cls;                      \
    const ::platform::RuntimeClass* GetRuntimeClass() const override { return &class##cls; }

#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static ::platform::Object* CreateObject();

#define IMPLEMENT_DYNAMIC(cls, basecls) \
    const ::platform::RuntimeClass cls::class##cls{#cls, nullptr, RUNTIME_CLASS(basecls)};

#define IMPLEMENT_DYNCREATE(cls, basecls)                                                       \
    ::platform::Object* cls::CreateObject() { return new cls; }                                 \
    const ::platform::RuntimeClass cls::class##cls{#cls, &cls::CreateObject, RUNTIME_CLASS(basecls)}; \
    static const bool cls##_registered = ::platform::RuntimeClass::Register(RUNTIME_CLASS(cls));
