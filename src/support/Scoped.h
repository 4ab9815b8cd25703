#pragma once

#include <functional>
#include <utility>

// Puts a process-wide value in place for the life of a scope and then puts
// back the one it found, through the value's own getter and setter:
//   const TScoped<QString> folder([] { return SpecialFolderOverride(id); },
//                                 [](QString p) { SetSpecialFolderOverride(id, p); }, path);
// A value that lives in a place of its own is given by reference:
//   const TScoped<TLocaleFacts> facts(LocaleFacts(), TLocaleFacts::EnglishUS());
// Scopes nest: each one restores what was in effect when it began.
template <class T>
class TScoped
{
public:
    using TGetter = std::function<T()>;
    using TSetter = std::function<void(T)>;

    TScoped(const TGetter &get, TSetter set, T value) : FSet(std::move(set)), FSaved(get())
    {
        FSet(std::move(value));
    }
    TScoped(T &place, T value) : TScoped([&place] { return place; }, [&place](T v) { place = std::move(v); }, std::move(value))
    {
    }
    ~TScoped() { FSet(std::move(FSaved)); }
    TScoped(const TScoped &) = delete;
    TScoped &operator=(const TScoped &) = delete;

    // The value that was in effect before the scope began.
    const T &Saved() const { return FSaved; }

private:
    TSetter FSet;
    T FSaved;
};
