#pragma once
// The period of a list screen: the "Du" and "Au" date fields side by side, "Du" first. The bar is one
// piece of the screen's filter bar, so that a wrapping filter bar never parts the two; a bar narrower
// than both puts "Au" under "Du" (`DeuxRangs`), each at its own width. Each end keeps the day picked: the two are not
// compared, a start after the end giving the screen an empty list. Both pickers run from 1 January 2020 to the last day
// the screen gives from its clock.
//
// Ends that may stay empty (`facultative`) lose their captions: an empty end's box reads "Du" or "Au"
// and its picker opens on the day given for it; with `effacable`, a set end shows a cross that empties
// it. The bar's own setters announce nothing; a pick or a cross announces `changee`.
//
//     periode_ = new BarrePeriode(etat_.du, etat_.au, barre);
//     periode_->definirDernierJour(horloge_.aujourdhui());
//     connect(periode_, &BarrePeriode::changee, this, [this](auto du, auto au) { definirPeriode(*du, *au); });

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class ChampDate;
class DeuxRangs;

struct OptionsPeriode {
    bool facultative = false;
    bool effacable = false;  // with `facultative`
    bool repliable = true;   // false: side by side at any width, for a filter bar that scrolls sideways
    QString nomDu{};         // the date boxes' object names; empty: the field's own
    QString nomAu{};
};

class BarrePeriode : public QWidget {
    Q_OBJECT
public:
    BarrePeriode(std::optional<QDate> du, std::optional<QDate> au, QWidget* parent = nullptr,
                 OptionsPeriode options = {});

    std::optional<QDate> du() const { return du_; }
    std::optional<QDate> au() const { return au_; }
    void definirPeriode(std::optional<QDate> du, std::optional<QDate> au);
    void definirDu(std::optional<QDate> du) { definirPeriode(du, au_); }
    void definirAu(std::optional<QDate> au) { definirPeriode(du_, au); }
    // The pickers' last day; `ouverture`: the day an empty end's picker opens on (none: the last day).
    void definirDernierJour(const QDate& dernier, const QDate& ouverture = {});

    ChampDate* champDu() const { return champDu_; }
    ChampDate* champAu() const { return champAu_; }
    // "Au" stands under "Du" at the bar's width now.
    bool replie() const;

Q_SIGNALS:
    void changee(std::optional<QDate> du, std::optional<QDate> au);

private:
    std::optional<QDate> du_, au_;
    ChampDate* champDu_;
    ChampDate* champAu_;
    DeuxRangs* disposition_ = nullptr;  // null: never folded
};
