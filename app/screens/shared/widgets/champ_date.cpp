/*
 * Provides a date field and the dialogues for picking a day, a moment or a range of days. A click
 * on the field opens choisirJour, whose callback stores the day in the field and then emits
 * choisie. choisirJour and choisirMoment share ouvrirChoixJour, which adds a time field for the
 * second, while choisirPlage builds its own dialogue with two calendars. Each picker gives its
 * answer through the callback, not through the returned dialogue, and cancelling does not call it.
 */
#include "screens/shared/widgets/champ_date.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

ChampDate::ChampDate(const QString& libelle, QDate date, QWidget* parent) : QWidget(parent), date_(date) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // A field without a caption names itself in its box.
    if (!libelle.isEmpty()) {
        auto* l = new QLabel(libelle, this);
        apparence::texte(l, 11);
        apparence::ton(l, apparence::Ton::secondaire);
        v->addWidget(l);
    }
    bouton_ = new QPushButton(this);
    bouton_->setObjectName(QStringLiteral("champDate"));
    bouton_->setProperty("variante", "contour");
    bouton_->setIcon(icones::icone(icones::calendrier, [] { return AppTheme::courant().texte; }));
    bouton_->setMinimumWidth(130);
    // The row is kept as a member so that definirEffacable can later add the cross to the right of
    // the button.
    boite_ = new QHBoxLayout;
    boite_->setContentsMargins(0, 0, 0, 0);
    boite_->setSpacing(2);
    boite_->addWidget(bouton_, 1);
    v->addLayout(boite_);
    connect(bouton_, &QPushButton::clicked, this, &ChampDate::ouvrirCalendrier);
    // Comes last because definirDate writes on bouton_, which must exist by then; croix_ is still
    // null and is skipped.
    definirDate(date);
}

// Changes the field without emitting anything; the callers that act for the user emit the signal
// themselves. 5 March 2024 reads 05/03/2024, and an invalid date shows texteSansDate_ and hides
// the cross.
void ChampDate::definirDate(const QDate& d) {
    date_ = d;
    bouton_->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : texteSansDate_);
    if (croix_) croix_->setVisible(d.isValid());
}

void ChampDate::definirSansDate(const QString& texte) {
    texteSansDate_ = texte;
    // Setting the same date again refreshes the box: an empty field shows the new text at once, a
    // filled one keeps its date.
    definirDate(date_);
}

void ChampDate::definirEffacable() {
    // A second call adds nothing, so the field has one cross at most.
    if (croix_) return;
    croix_ = new QToolButton(this);
    croix_->setObjectName(QStringLiteral("champDateCroix"));
    croix_->setProperty("variante", "icone");
    croix_->setCursor(Qt::PointingHandCursor);
    croix_->setToolTip(QStringLiteral("Effacer"));
    croix_->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texteSecondaire; }));
    croix_->setIconSize(QSize(16, 16));
    boite_->addWidget(croix_);
    connect(croix_, &QToolButton::clicked, this, [this] {
        // The field is emptied before the signal, so a slot that reads it finds no date. This also
        // hides the cross.
        definirDate(QDate());
        emit effacee();
    });
    // Gives the new cross the visibility that suits the date already held.
    definirDate(date_);
}

namespace {
// The calendar's own latest day: no later limit.
const QDate kSansLimite(9999, 12, 31);
}  // namespace

void ChampDate::ouvrirCalendrier() {
    QPointer<ChampDate> g(this);
    const QDate dernier = dernierJour_.isValid() ? dernierJour_ : kSansLimite;
    QDate selection = date_;
    // An empty field opens on ouvertureSansDate_ if that is valid, else on the last day allowed.
    // With no date, no opening day and a last day of 10/05/2024, the calendar opens on 10/05/2024.
    if (!selection.isValid()) selection = ouvertureSansDate_.isValid() ? ouvertureSansDate_ : dernierJour_;
    choisirJour(this,
                {.premier = QDate(2020, 1, 1),
                 .dernier = dernier,
                 .selection = selection,
                 .nomObjet = QStringLiteral("choixDate"),
                 .nomCalendrier = QStringLiteral("calendrier"),
                 .largeur = 320,
                 .auToucher = true,
                 .grille = false},
                [g](const QDate& jour) {
                    // The field may be destroyed while the dialogue is open; the QPointer is then
                    // null and the answer is dropped.
                    if (!g) return;
                    g->definirDate(jour);
                    emit g->choisie(jour);
                });
}

namespace {

// The day picker, with a time field under the calendar when `heure` is given.
DialogueSuperpose* ouvrirChoixJour(QWidget* contexte, const ChoixJour& choix, std::optional<QTime> heure,
                                   std::function<void(const QDate&, const QTime&)> choisi) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, choix.largeur));
    if (!choix.nomObjet.isEmpty()) d->setObjectName(choix.nomObjet);
    if (choix.glyphe) d->definirTitre(*choix.glyphe, choix.titre);
    auto* cal = new QCalendarWidget(d->carte());
    if (!choix.nomCalendrier.isEmpty()) cal->setObjectName(choix.nomCalendrier);
    // The range is set before the selection, so that the selection is applied against the final
    // bounds.
    cal->setDateRange(choix.premier, choix.dernier);
    cal->setSelectedDate(choix.selection);
    if (!choix.grille) cal->setGridVisible(false);
    d->contenu()->addWidget(cal);
    QTimeEdit* champHeure = nullptr;
    if (heure) {
        // Seconds are dropped since the field shows only hours and minutes: 14:37:52 starts as
        // 14:37:00.
        champHeure = new QTimeEdit(QTime(heure->hour(), heure->minute()), d);
        champHeure->setDisplayFormat(QStringLiteral("HH:mm"));
        d->contenu()->addWidget(champHeure);
    }
    QPointer<DialogueSuperpose> garde(d);
    // The common end of the paths that accept a day. The time is read before the dialogue closes,
    // because its field belongs to the dialogue, and choisi runs after the closing. Without a time
    // field an invalid QTime is passed on.
    auto valider = [garde, choisi, champHeure](const QDate& jour) {
        const QTime t = champHeure ? QTime(champHeure->time().hour(), champHeure->time().minute()) : QTime();
        if (garde) garde->fermer(1);
        if (choisi) choisi(jour, t);
    };
    // With auToucher no OK button is made, so "Annuler" is added whatever choix.annuler says.
    if (choix.annuler || choix.auToucher) {
        auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
        annuler->setProperty("variante", "texte");
        QObject::connect(annuler, &QPushButton::clicked, d, [garde] {
            if (garde) garde->fermer(0);
        });
        d->ajouterAction(annuler);
    }
    if (choix.auToucher) {
        // One click on a day accepts it. In the other mode a click only selects, and OK accepts;
        // with choix.activation, a double click or Enter on the day does too.
        QObject::connect(cal, &QCalendarWidget::clicked, d, valider);
    } else {
        if (choix.activation) QObject::connect(cal, &QCalendarWidget::activated, d, valider);
        auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
        ok->setProperty("variante", "rempli");
        QObject::connect(ok, &QPushButton::clicked, d, [cal, valider] { valider(cal->selectedDate()); });
        d->ajouterAction(ok);
    }
    d->ouvrir();
    return d;
}

}  // namespace

DialogueSuperpose* choisirJour(QWidget* contexte, const ChoixJour& choix, std::function<void(const QDate&)> choisi) {
    // Passing no time leaves the time field out, so the QTime received is ignored.
    return ouvrirChoixJour(contexte, choix, std::nullopt, [choisi](const QDate& jour, const QTime&) {
        if (choisi) choisi(jour);
    });
}

DialogueSuperpose* choisirMoment(QWidget* contexte, const ChoixJour& choix, QTime heure,
                                 std::function<void(const QDateTime&)> choisi) {
    return ouvrirChoixJour(contexte, choix, heure, [choisi](const QDate& jour, const QTime& t) {
        // The day and the time make a QDateTime in local time: 05/03/2024 with 14:37 gives
        // 14:37:00 on that day.
        if (choisi) choisi(QDateTime(jour, t));
    });
}

DialogueSuperpose* choisirPlage(QWidget* contexte, const ChoixPlage& choix,
                                std::function<void(const QDate& du, const QDate& au)> choisi) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, choix.largeur));
    if (!choix.nomObjet.isEmpty()) d->setObjectName(choix.nomObjet);
    if (choix.glyphe) d->definirTitre(*choix.glyphe, choix.titre);
    auto* ligne = new QHBoxLayout;
    QList<QCalendarWidget*> cals;
    // The order of the two tuples matters: the OK handler takes cals[0] as "Du" and cals[1] as
    // "Au".
    for (const auto& [libelle, jour, nom] : {std::tuple{QStringLiteral("Du"), choix.du, choix.nomDu},
                                             std::tuple{QStringLiteral("Au"), choix.au, choix.nomAu}}) {
        auto* col = new QVBoxLayout;
        auto* l = new QLabel(libelle, d);
        apparence::texte(l, 13, 700);
        col->addWidget(l);
        auto* cal = new QCalendarWidget(d);
        if (!nom.isEmpty()) cal->setObjectName(nom);
        cal->setLocale(QLocale(QLocale::French, QLocale::France));
        cal->setDateRange(choix.premier, choix.dernier);
        // A day outside the range is brought to the nearest bound: 15/06/2019 with a first day of
        // 01/01/2020 selects 01/01/2020. std::clamp requires that premier is not after dernier.
        cal->setSelectedDate(std::clamp(jour, choix.premier, choix.dernier));
        cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        col->addWidget(cal);
        cals.append(cal);
        ligne->addLayout(col);
    }
    d->contenu()->addLayout(ligne);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
    annuler->setProperty("variante", "texte");
    auto* ok = new QPushButton(QStringLiteral("OK"), d);
    if (!choix.nomValider.isEmpty()) ok->setObjectName(choix.nomValider);
    ok->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(ok);
    QPointer<DialogueSuperpose> garde(d);
    QObject::connect(annuler, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(0);
    });
    QObject::connect(ok, &QPushButton::clicked, d, [garde, choisi, du = cals[0], au = cals[1]] {
        // Both days are read before the dialogue closes, since the calendars belong to it.
        const QDate a = du->selectedDate(), b = au->selectedDate();
        if (garde) garde->fermer(1);
        // The two calendars do not limit each other, so the days are put in order here: "Du" on
        // 20/05 and "Au" on 03/05 give 03/05 to 20/05. The same day twice gives a range of one
        // day.
        if (choisi) choisi(std::min(a, b), std::max(a, b));
    });
    d->ouvrir();
    return d;
}
