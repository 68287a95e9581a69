#pragma once
// Classes by stored name. Project files keep the class name of every object,
// dataset and source; loading re-creates each from that name. One registry
// template serves every family of classes: it knows the current class names
// in a fixed order (with their display names), a table of older names that
// map to current classes, and one factory function per class that the class's
// own code registers.
//
// Names are compared ignoring case: current names first (in declaration
// order), then the older names (in their order); the first match gives the
// class.
//
// Factories are registered explicitly at program start (each library offers a
// function that registers its classes): registration from static objects would
// be lost when the linker drops an unreferenced object file of a static library.
#include "kvErrors.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

// A class that the program knows by name but that no code has registered a
// factory for.
class EClassNotRegistered : public kv::EKvError
{
public:
    explicit EClassNotRegistered(const QString &className)
        : kv::EKvError(QStringLiteral("Objects of class %1 cannot be created in this program").arg(className)),
          FClassName(className)
    {
    }
    QString ClassName() const { return FClassName; }

private:
    QString FClassName;
};

template <typename Ptr, typename... Args> class TekKvClassRegistry
{
public:
    using Factory = std::function<Ptr(Args...)>;

    struct TekKvClassEntry
    {
        QString ClassName;   // the current class name
        QString DisplayName; // display name of the object kind
        Factory Create;      // empty until the class registers itself
    };

    struct TekKvOlderName
    {
        QString StoredName;  // name written by older program versions
        QString ClassName;   // current class it maps to
        QString DisplayName; // display name of the older name itself
    };

    static QString UnknownTypeName() { return QStringLiteral("Unknown Type"); }

    // Declares a current class name with its display name; lookups follow the
    // order of declaration. Declaring a name again only updates its display name.
    void DeclareClass(const QString &className, const QString &displayName)
    {
        if (TekKvClassEntry *e = findCurrent(className)) {
            e->DisplayName = displayName;
            return;
        }
        FClasses.push_back({className, displayName, {}});
    }

    // Registers the factory of a class; an undeclared class is declared with
    // the given display name ("Unknown Type" when none).
    void RegisterClass(const QString &className, Factory factory, const QString &displayName = QString())
    {
        TekKvClassEntry *e = findCurrent(className);
        if (!e) {
            FClasses.push_back({className, displayName.isEmpty() ? UnknownTypeName() : displayName, {}});
            e = &FClasses.back();
        }
        e->Create = std::move(factory);
    }

    // Maps a name of older program versions to a current class.
    void RegisterOlderName(const QString &storedName, const QString &className,
                           const QString &displayName = UnknownTypeName())
    {
        FOlderNames.push_back({storedName, className, displayName});
    }

    // The class a stored name stands for; nullptr when the name matches nothing.
    const TekKvClassEntry *FindClass(const QString &storedName) const
    {
        if (const TekKvClassEntry *e = findCurrent(storedName))
            return e;
        for (const TekKvOlderName &o : FOlderNames)
            if (o.StoredName.compare(storedName, Qt::CaseInsensitive) == 0)
                return findCurrent(o.ClassName);
        return nullptr;
    }

    // The current class name for a stored name; empty when it matches nothing.
    QString CurrentClassName(const QString &storedName) const
    {
        const TekKvClassEntry *e = FindClass(storedName);
        return e ? e->ClassName : QString();
    }

    bool IsKnown(const QString &storedName) const { return FindClass(storedName) != nullptr; }

    bool CanCreate(const QString &storedName) const
    {
        const TekKvClassEntry *e = FindClass(storedName);
        return e && e->Create;
    }

    // The display name of a class name: that of a current class, else that of
    // an older name, else "Unknown Type".
    QString DisplayName(const QString &className) const
    {
        if (const TekKvClassEntry *e = findCurrent(className))
            return e->DisplayName;
        for (const TekKvOlderName &o : FOlderNames)
            if (o.StoredName.compare(className, Qt::CaseInsensitive) == 0)
                return o.DisplayName;
        return UnknownTypeName();
    }

    // A new object of the class the stored name stands for. An empty (null)
    // result for a name that matches nothing; EClassNotRegistered for a known
    // class without a factory.
    Ptr Create(const QString &storedName, Args... args) const
    {
        const TekKvClassEntry *e = FindClass(storedName);
        if (!e)
            return Ptr{};
        if (!e->Create)
            throw EClassNotRegistered(e->ClassName);
        return e->Create(std::forward<Args>(args)...);
    }

    QStringList ClassNames() const
    {
        QStringList names;
        for (const TekKvClassEntry &e : FClasses)
            names << e.ClassName;
        return names;
    }

    const std::vector<TekKvOlderName> &OlderNames() const { return FOlderNames; }

private:
    const TekKvClassEntry *findCurrent(const QString &name) const
    {
        for (const TekKvClassEntry &e : FClasses)
            if (e.ClassName.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
    TekKvClassEntry *findCurrent(const QString &name)
    {
        for (TekKvClassEntry &e : FClasses)
            if (e.ClassName.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }

    std::vector<TekKvClassEntry> FClasses; // std::vector: entries are looked up, never removed
    std::vector<TekKvOlderName> FOlderNames;
};

// --- scene objects -------------------------------------------------------------

class TComponent;
class TekKvObject;

// Scene objects are made with their owner component, as their constructors
// take it; the loader then places the new object in the scene.
using TekKvObjectClassRegistry = TekKvClassRegistry<TekKvObject *, TComponent *>;
using TekKvObjectClass = TekKvObjectClassRegistry::TekKvClassEntry;

// The registry of scene-object classes, declared with every current class name
// and display name and the older names.
TekKvObjectClassRegistry &KvObjectClasses();

// Registers the factory of a scene-object class.
void RegisterKvObjectClass(const QString &className, TekKvObjectClassRegistry::Factory factory);

// The class of a stored class name; nullptr when it matches nothing.
const TekKvObjectClass *GetKvObjectClassByName(const QString &className);
// The display name of an object kind; "Unknown Type" for names without one.
QString GetKvObjectTypeName(const QString &className);
// A new object of the class a stored name stands for; nullptr when the name
// matches nothing; EClassNotRegistered when the class is not built in.
TekKvObject *CreateKvObjectByClassName(const QString &className, TComponent *owner);
