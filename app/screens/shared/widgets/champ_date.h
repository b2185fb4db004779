#pragma once
// A date field of the screens: its label above a framed box with a calendar icon and the
// date ("dd/MM/yyyy"). A tap opens the date picker (1 January 2020 to the last day the screen gives,
// the field's date selected); a picked date is stored and announced, dismissing the picker changes
// nothing. The field's date itself may lie before the picker's earliest day. The screen gives the
// field its clock's today as the picker's last day; without one the picker has no later limit.
// A field may stand without a date: its box then shows the text given for it and the picker opens on
// the day given for it; a field that may be cleared shows a small cross beside a set date.

#include "core/widgets/icones.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DialogueSuperpose;
class QHBoxLayout;
class QPushButton;
class QToolButton;

class ChampDate : public QWidget {
    Q_OBJECT
public:
    ChampDate(const QString& libelle, QDate date, QWidget* parent = nullptr);

    QDate date() const { return date_; }
    // An invalid day leaves the field without a date.
    void definirDate(const QDate& d);
    // The picker's last day; `ouverture`: the day it opens on while the field has no date (none: the last
    // day).
    void definirDernierJour(const QDate& d, const QDate& ouverture = {}) {
        dernierJour_ = d;
        ouvertureSansDate_ = ouverture;
    }
    // The box's text while the field has no date.
    void definirSansDate(const QString& texte);
    // Gives the field the cross that clears a set date, announced by `effacee`.
    void definirEffacable();
    QPushButton* bouton() const { return bouton_; }
    QToolButton* croix() const { return croix_; }  // null until the field is made clearable
    // Opens the picker (the tap).
    void ouvrirCalendrier();

Q_SIGNALS:
    void choisie(const QDate& date);
    void effacee();

private:
    QDate date_;
    QDate dernierJour_;  // invalid: no later limit
    QString texteSansDate_;
    QDate ouvertureSansDate_;
    QPushButton* bouton_;
    QHBoxLayout* boite_;
    QToolButton* croix_ = nullptr;
};

// The day picker of the screens: a dialog over `contexte` holding a calendar limited to
// [premier, dernier], the current day selected. Either "OK" picks the selected day ("Annuler" before
// it when asked; a double-click or Enter may pick too), or a single tap on a day picks it and only
// "Annuler" stays. The dialog closes, then `choisi` gets the day; dismissing it picks nothing.
//
//     choisirJour(this, {.glyphe = icones::calendrier, .titre = QStringLiteral("Du"), .premier = QDate(2020, 1, 1),
//                        .dernier = horloge_.aujourdhui(), .selection = du_, .annuler = true},
//                 [this](const QDate& j) { definirDu(j); });

struct ChoixJour {
    std::optional<icones::Glyphe> glyphe{};  // with `titre`: the dialog's title; none: no title
    QString titre{};
    QDate premier, dernier, selection;
    QString nomObjet{};       // the dialog's object name
    QString nomCalendrier{};  // the calendar's object name
    int largeur = 360;        // wanted width, narrowed to the window
    bool annuler = false;     // "Annuler" before "OK"
    bool activation = false;  // a double-click or Enter on a day picks it too
    bool auToucher = false;   // a tap on a day picks it; no "OK", "Annuler" only
    bool grille = true;       // the calendar's grid lines
};

DialogueSuperpose* choisirJour(QWidget* contexte, const ChoixJour& choix, std::function<void(const QDate&)> choisi);
// The same with an "HH:mm" field under the calendar opening on `heure`: `choisi` gets the picked day at
// the time in the field (whole minutes).
DialogueSuperpose* choisirMoment(QWidget* contexte, const ChoixJour& choix, QTime heure,
                                 std::function<void(const QDateTime&)> choisi);

// The period picker of the screens: a dialog over `contexte` with one calendar for each end, "Du"
// and "Au" above them, both limited to [premier, dernier] and opening on `du` and `au` brought
// inside those bounds. "OK" closes it, then `choisi` gets the two days in order, the earlier first
// whichever calendar holds it; "Annuler" or dismissing it gives nothing.
struct ChoixPlage {
    std::optional<icones::Glyphe> glyphe{};  // with `titre`: the dialog's title; none: no title
    QString titre{};
    QDate premier, dernier, du, au;
    QString nomObjet{};  // the dialog's object name
    QString nomDu{};     // the calendars' object names
    QString nomAu{};
    QString nomValider{};  // "OK"'s object name
    int largeur = 620;     // wanted width, narrowed to the window
};

DialogueSuperpose* choisirPlage(QWidget* contexte, const ChoixPlage& choix,
                                std::function<void(const QDate& du, const QDate& au)> choisi);
