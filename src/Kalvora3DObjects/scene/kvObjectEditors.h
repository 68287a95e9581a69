#pragma once
// The editors and property forms of the scene objects, found by class name.
// The user-interface library of a class registers the factory that opens the
// form of one of its objects; the model class asks here when its form is
// wanted, so "has an editor" is one lookup (and a capability of the program's
// capability table, key "editor:<ClassName>").
//
// The same registry holds the forms of the parts of objects that are not scene
// objects themselves (a sub-object, a sub-item, one model of a set), keyed by
// the part's class name, and the further windows of a class (a chart beside
// its property form), keyed "<ClassName>.<Window>" (WindowKey).
#include <QHash>
#include <QString>

#include <functional>
#include <typeinfo>

class QObject;
class TekKvObject;

using TekKvEditorFactory = std::function<QObject *(TekKvObject *)>;
// What a part's form calls when its changes were applied (may be empty).
using TekKvApplyEvent = std::function<void()>;

class TekKvObjectEditors
{
public:
    // Registers the factory of a class's editor; an empty factory removes it.
    void Register(const QString &AClassName, TekKvEditorFactory AFactory);
    // Whether an editor (of an object or of a part) is registered for the key.
    bool Has(const QString &AClassName) const;
    // The factory registered for the class (empty when none).
    TekKvEditorFactory Factory(const QString &AClassName) const { return FFactories.value(AClassName); }
    // The editor of the object, made by the factory of the class; nullptr
    // when the class has none.
    QObject *Create(const QString &AClassName, TekKvObject *AObject) const;

    // Registers a factory that takes the class's own type.
    template <typename T> void RegisterOf(const QString &AClassName, std::function<QObject *(T *)> AFactory)
    {
        if (!AFactory) {
            Register(AClassName, {});
            return;
        }
        Register(AClassName, [f = std::move(AFactory)](TekKvObject *AObject) -> QObject * {
            T *o = dynamic_cast<T *>(AObject);
            return o ? f(o) : nullptr;
        });
    }

    // Registers the form of a part of type T (a sub-object, a sub-item, a
    // model of a set) under its class name; an empty factory removes it.
    template <typename T>
    void RegisterPartOf(const QString &AKey, std::function<QObject *(T *, const TekKvApplyEvent &)> AFactory)
    {
        if (!AFactory) {
            FParts.remove(AKey);
            return;
        }
        FParts.insert(AKey,
                      TPartFactory{&typeid(T), [f = std::move(AFactory)](void *APart, const TekKvApplyEvent &AOnApply) {
                                       return f(static_cast<T *>(APart), AOnApply);
                                   }});
    }
    // The form of the part made by the factory registered for the key and the
    // part's type; nullptr when none is (or one for another type).
    template <typename T> QObject *CreatePart(const QString &AKey, T *APart, const TekKvApplyEvent &AOnApply = {}) const
    {
        const auto it = FParts.constFind(AKey);
        if (it == FParts.constEnd() || !APart || *it->Type != typeid(T))
            return nullptr;
        return it->Make(APart, AOnApply);
    }

    // Runs the dialog registered for the key on a request of type T (what
    // the dialog starts from and, once confirmed, its answer) modally through
    // the scene's user-interface service, then frees it. False when no dialog
    // is registered for the key or when the user cancelled; without windows
    // the dialog is not shown and the request stands as it is (true).
    template <typename T> bool RunRequest(const QString &AKey, T *ARequest) const
    {
        if (const auto run = FRuns.constFind(AKey); run != FRuns.constEnd())
            return ARequest && *run->Type == typeid(T) && run->Run(ARequest);
        QObject *dialog = CreatePart<T>(AKey, ARequest);
        return dialog && RunForm(dialog);
    }

    // Registers, in place of a dialog, a modal interaction on a request or
    // part of type T that runs its own windows (a controller with several)
    // and answers whether it was confirmed; RunRequest and RunPart run it.
    // An empty function removes it.
    template <typename T> void RegisterRunOf(const QString &AKey, std::function<bool(T *)> ARun)
    {
        if (!ARun) {
            FRuns.remove(AKey);
            return;
        }
        FRuns.insert(AKey, TRun{&typeid(T), [f = std::move(ARun)](void *APart) { return f(static_cast<T *>(APart)); }});
    }

    // Runs the form registered for the key on the part modally (as
    // RunRequest), its apply event called on OK and Apply. False when no form
    // is registered for the key or when the user cancelled.
    template <typename T> bool RunPart(const QString &AKey, T *APart, const TekKvApplyEvent &AOnApply = {}) const
    {
        if (const auto run = FRuns.constFind(AKey); run != FRuns.constEnd()) {
            const bool ok = APart && *run->Type == typeid(T) && run->Run(APart);
            if (ok && AOnApply)
                AOnApply();
            return ok;
        }
        QObject *dialog = CreatePart<T>(AKey, APart, AOnApply);
        return dialog && RunForm(dialog);
    }

    // RunPart for a dialog whose settings AFollow shows (a pick dialog's
    // selection): AFollow runs at each apply (OK applies what changed), after
    // an OK without changes, and after a Cancel that put back the settings an
    // apply had shown. Whether the user confirmed.
    template <typename T>
    bool RunPartFollowed(const QString &AKey, T *APart, const std::function<void()> &AFollow) const
    {
        bool applied = false;
        const bool confirmed = RunPart(AKey, APart, [&] {
            applied = true;
            AFollow();
        });
        if (confirmed != applied)
            AFollow();
        return confirmed;
    }

    static QString CapabilityKey(const QString &AClassName) { return QStringLiteral("editor:") + AClassName; }
    // The key of a further window of a class ("TekKvPseudoWell.Chart").
    static QString WindowKey(const QString &AClassName, const QString &AWindow)
    {
        return AClassName + QLatin1Char('.') + AWindow;
    }

private:
    // Runs the dialog through the scene's user-interface service and frees it.
    static bool RunForm(QObject *ADialog);

    struct TPartFactory
    {
        const std::type_info *Type = nullptr;
        std::function<QObject *(void *, const TekKvApplyEvent &)> Make;
    };
    QHash<QString, TekKvEditorFactory> FFactories;
    QHash<QString, TPartFactory> FParts;
    struct TRun
    {
        const std::type_info *Type = nullptr;
        std::function<bool(void *)> Run;
    };
    QHash<QString, TRun> FRuns;
};

// The program's one registry of object editors.
TekKvObjectEditors &KvObjectEditors();

// The part form of a material (TGLMaterial) that shows only the general page,
// with colours and opacity not editable; its apply event runs on OK and Apply.
inline QString KvMaterialGeneralPageKey()
{
    return QStringLiteral("TGLMaterial.GeneralPage");
}

// The part form of a material (TGLMaterial) with all its pages, colours and
// opacity included (capability kvcap::MaterialEditor).
inline QString KvMaterialEditorKey()
{
    return QStringLiteral("TGLMaterial.Editor");
}
