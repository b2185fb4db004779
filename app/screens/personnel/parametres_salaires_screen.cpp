/*
 * Lets a user edit the payroll settings in tabs: general options, job titles, and the types of
 * allowance, bonus and sanction. The list tabs share a base class that supplies the waiting page,
 * the rows and the error line, and it calls their own `charger` when they are shown. Reads and
 * writes go to ParametresSalairesService through `tache::lancer`, whose second callback brings the
 * outcome back to the widgets. The job title and bonus type dialogs announce a save with
 * `enregistre`; the tab that opened them then closes them and reads its list again.
 */
#include "screens/personnel/parametres_salaires_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/personnel/section_lignes.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace personnelecran;

namespace {

// Wraps its text because the notes are whole sentences set in limited widths, such as the
// 480-pixel column of the general tab.
QLabel* noteGrise(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    apparence::texte(l, 12);
    apparence::ton(l, apparence::Ton::secondaire);
    return l;
}

// The criteria field of the type dialogs: three lines.
QPlainTextEdit* champCriteres(const QString& nom, const QString& texte, QWidget* parent) {
    auto* c = new QPlainTextEdit(texte, parent);
    c->setObjectName(nom);
    // The height is worked out once, from the font in force at creation: a line spacing of 17
    // gives 17 × 3 + 16 = 67 pixels. Longer text scrolls inside the field.
    c->setFixedHeight(c->fontMetrics().lineSpacing() * 3 + 16);
    return c;
}

// The first row bearing the name, the most recent when several do.
std::optional<qint64> idParNom(const QList<TypeMontant>& l, const QString& nom) {
    // Stays empty when no row bears the name, so a caller must test the result before using it as
    // an id.
    std::optional<qint64> id;
    // The highest id counts as the most recent: rows 4 and 9 with the same name give 9, whatever
    // their order in the list. The comparison of names is exact, case included.
    for (const TypeMontant& t : l)
        if (t.nom == nom && (!id || t.id > *id)) id = t.id;
    return id;
}

}  // namespace

// ---------------------------------------------------------------- list tab

OngletCatalogue::OngletCatalogue(const ParametresSalairesService& service, const QString& bouton,
                                 const QString& nomBouton, const QString& quoi, QWidget* parent)
    : QWidget(parent), service_(service) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(10);
    auto* h = new QHBoxLayout;
    nouveau_ = miseenpage::bouton(bouton, {.nom = nomBouton, .variante = "rempli", .glyphe = icones::plus}, this);
    h->addWidget(nouveau_);
    h->addStretch(1);
    v->addLayout(h);
    // The callback gives the error line a way to run the same read again. It is reached through
    // `this` later on, once the derived tab is fully built, so the derived `charger` is the one
    // that runs.
    echec_ = new listeperiode::EchecLecture(this, quoi, [this] { charger(); });
    v->addWidget(echec_);
    // Page 0 is the waiting label and page 1 the scrolling list, in the order of the two
    // `addWidget` calls on the stack below. `attendre`, `afficherRangs` and `afficherErreur`
    // select them by number, so that order must not change.
    pile_ = new QStackedWidget(this);
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    auto* defile = miseenpage::zoneDefilante(nullptr, pile_, Qt::ScrollBarAsNeeded);
    zone_ = new QWidget(defile);
    disposition_ = new QVBoxLayout(zone_);
    disposition_->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps a short list at the top of the page. `afficherRangs` inserts its grid at
    // index 0 so that it stays above this stretch.
    disposition_->addStretch(1);
    defile->setWidget(zone_);
    pile_->addWidget(attente);
    pile_->addWidget(defile);
    v->addWidget(pile_, 1);
}

// Reading here rather than in the constructor means that a tab costs no read until it is first
// opened, and that coming back to it shows what was changed in the meantime. The constructor could
// not do it anyway: `charger` belongs to the derived class, which does not exist yet at that
// point.
void OngletCatalogue::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    charger();
}

void OngletCatalogue::attendre() { pile_->setCurrentIndex(0); }

// Ends a successful `charger`: replaces the whole grid instead of updating rows in place, so the
// callbacks held by the new rows match the data just read.
void OngletCatalogue::afficherRangs(const QList<QWidget*>& rangs) {
    echec_->hide();
    // The old grid goes before the new one is inserted; otherwise each reload would add a second
    // list under the first. The pointer is set again on the next line, so it does not stay on a
    // deleted widget.
    delete grille_;
    grille_ = personnelui::grilleDeuxColonnes(rangs, zone_);
    disposition_->insertWidget(0, grille_);
    pile_->setCurrentIndex(1);
    // Counts finished reads, whichever way they end: `afficherErreur` adds one too. A read still
    // under way is not counted.
    ++termines_;
}

// The server's own words stay in the log: the page says what a person can act on. The rows of the
// last good read stay under the sentence.
void OngletCatalogue::afficherErreur(const Echec& e) {
    echec_->echoue(e.estInjoignable());
    // The waiting page must be left on a failure as well, or "Chargement..." would stay for good.
    // `grille_` is not touched here; if no read has succeeded yet, the list under the sentence is
    // simply empty.
    pile_->setCurrentIndex(1);
    ++termines_;
}

// Dresses a row with its two actions. The caller supplies `basculer`, the write that flips the
// active state, and `ouvrir`, which opens the dialog on that row, so this base class needs no
// knowledge of what is listed.
QWidget* OngletCatalogue::rangCatalogue(QWidget* contenu, bool actif, std::function<void()> basculer,
                                        std::function<void()> ouvrir) {
    // Icon, colour and label tell what the click will do, not the present state: an active row
    // offers "Désactiver" with the barred eye in the error colour, an inactive one "Réactiver"
    // with the open eye.
    auto* bascule = new BoutonIcone(actif ? icones::oeilBarre : icones::oeil,
                                    icones::teinte(actif ? RoleCouleur::erreur : RoleCouleur::succes),
                                    actif ? QStringLiteral("Désactiver") : QStringLiteral("Réactiver"));
    connect(bascule, &QToolButton::clicked, this, [this, basculer = std::move(basculer)] {
        // `basculer` is copied into the task rather than moved, because the button can be clicked
        // again. The tab, not the button, is the task's context: the reload that follows deletes
        // the row and its button.
        tache::lancer(this, basculer, [this](tache::Issue<std::monostate> r) {
            if (!r.ok()) BarreMessage::erreur(this, tache::texteEchec(r, QStringLiteral("Erreur")));
            // Reloads after a failure too, so the row shows the state that is really stored and
            // not the one that was asked for.
            charger();
        });
    });
    auto* modifier = new BoutonIcone(icones::crayon, icones::teinte(RoleCouleur::accent), QStringLiteral("Modifier"));
    // `connect` takes its own copy of `ouvrir` here. The `std::move` on the last line must come
    // after it, or this button would be left with an empty function.
    connect(modifier, &QToolButton::clicked, this, ouvrir);
    return personnelui::ligneCatalogue(contenu, {modifier, bascule}, std::move(ouvrir), nullptr);
}

// Builds the text part of a row from top to bottom: name with optional badge, one label per entry
// of `lignes`, then an optional italic line. Empty strings create no label, so they leave no gap
// in the layout.
QWidget* OngletCatalogue::contenuRang(const QString& nom, bool actif, const QStringList& lignes, const QString& badge,
                                      const QString& italique) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* h = new QHBoxLayout;
    h->setSpacing(8);
    auto* n = new QLabel(nom, w);
    n->setObjectName(QStringLiteral("nomCatalogue"));
    apparence::texte(n, 14, 700);
    // An inactive entry stays in the list with its name greyed; that is how it can still be found
    // and reactivated.
    if (!actif) apparence::ton(n, apparence::Ton::secondaire);
    h->addWidget(n);
    if (!badge.isEmpty()) {
        auto* b = new QLabel(badge, w);
        b->setObjectName(QStringLiteral("badgeMode"));
        b->setProperty("mode", badge);
        apparence::texte(b, 11, 700);
        h->addWidget(b);
    }
    h->addStretch(1);
    v->addLayout(h);
    for (const QString& l : lignes) {
        auto* s = new QLabel(l, w);
        s->setWordWrap(true);
        apparence::texte(s, 12);
        v->addWidget(s);
    }
    if (!italique.isEmpty()) {
        auto* s = new QLabel(italique, w);
        s->setWordWrap(true);
        apparence::texte(s, 12);
        apparence::ton(s, apparence::Ton::secondaire);
        apparence::italique(s);
        v->addWidget(s);
    }
    return w;
}

// ---------------------------------------------------------------- general tab

OngletGeneral::OngletGeneral(const ParametresSalairesService& service, QWidget* parent)
    : QWidget(parent), service_(service) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    // As in the list tabs, page 0 waits and page 1 holds the form; `charger` switches between them
    // by number.
    pile_ = new QStackedWidget(this);
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    pile_->addWidget(attente);
    auto* defile = miseenpage::zoneDefilante(nullptr, pile_, Qt::ScrollBarAsNeeded);
    auto* colonne = new QWidget(defile);
    colonne->setMaximumWidth(480);
    auto* c = new QVBoxLayout(colonne);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(8);
    auto* t1 = new QLabel(QStringLiteral("Plafond d'avance sur salaire"), colonne);
    apparence::texte(t1, 15, 700);
    c->addWidget(t1);
    c->addWidget(noteGrise(QStringLiteral("Pourcentage maximum du salaire de base qu'un salarié peut avoir en avance "
                                          "non remboursée à un instant donné."),
                           colonne));
    auto* hp = new QHBoxLayout;
    pourcent_ = personnelui::champMontant(QStringLiteral("pourcentPlafond"), colonne);
    pourcent_->setFixedWidth(110);
    hp->addWidget(pourcent_);
    hp->addWidget(new QLabel(QStringLiteral("%"), colonne));
    hp->addStretch(1);
    c->addLayout(hp);
    auto* trait = new QFrame(colonne);
    trait->setFrameShape(QFrame::HLine);
    c->addWidget(trait);
    auto* t2 = new QLabel(QStringLiteral("Jour de paie par défaut"), colonne);
    apparence::texte(t2, 15, 700);
    c->addWidget(t2);
    c->addWidget(noteGrise(
        QStringLiteral("Simple rappel informatif — n'empêche pas de payer un autre jour. Peut être désactivé."),
        colonne));
    auto* hr = new QHBoxLayout;
    rappel_ = new Interrupteur(colonne);
    rappel_->setObjectName(QStringLiteral("rappelJourPaie"));
    etatRappel_ = new QLabel(colonne);
    hr->addWidget(rappel_);
    hr->addWidget(etatRappel_);
    hr->addStretch(1);
    c->addLayout(hr);
    // `montrer` uses `blocJour_` and `enregistrer_`, which are created further down. Nothing may
    // toggle the switch before they exist, so its stored value is set in `charger` and not here.
    connect(rappel_, &QAbstractButton::toggled, this, [this] { montrer(); });
    jour_ = new QComboBox;
    jour_->setObjectName(QStringLiteral("jourPaie"));
    // Each day is stored as the item's data as well as its text, so `charger` can find it by value
    // and `_sauvegarder` can read it back as a number: day 25 sits at index 24 but carries 25.
    for (int j = 1; j <= 31; ++j) jour_->addItem(QString::number(j), j);
    jour_->setFixedWidth(110);
    blocJour_ = personnelui::champ(QStringLiteral("Jour du mois (1-31)"), jour_, colonne);
    c->addWidget(blocJour_);
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerGeneral"), .variante = "rempli", .glyphe = icones::disquette}, colonne);
    connect(enregistrer_, &QPushButton::clicked, this, &OngletGeneral::_sauvegarder);
    auto* hb = new QHBoxLayout;
    hb->addWidget(enregistrer_);
    hb->addStretch(1);
    c->addSpacing(6);
    c->addLayout(hb);
    c->addStretch(1);
    defile->setWidget(colonne);
    pile_->addWidget(defile);
    v->addWidget(pile_);
    // Comes last because `charger` fills the fields built above. Unlike the lists, this tab reads
    // when it is built and not at each show, so going to another tab and back does not replace
    // values typed but not yet saved.
    charger();
}

void OngletGeneral::charger() {
    chargement_ = true;
    pile_->setCurrentIndex(0);
    // The task works on its own copy of the service, so the work itself does not reach into the
    // widget. The other reads and writes below take the same precaution.
    const ParametresSalairesService s = service_;
    tache::lancer(
        this, [s] { return s.getParametres(); },
        [this](tache::Issue<ParametresSalaire> r) {
            const ParametresSalaire p = r.ok() ? *r : ParametresSalaire{};
            if (!r.ok()) BarreMessage::echec(this, r, QStringLiteral("Lecture impossible des paramètres de salaires."));
            pourcent_->setText(entier(p.plafond_avance_pct));
            {
                // Holds back `toggled` while the stored value is set; `montrer` then runs once, at
                // the end, when `chargement_` is cleared and the day is in place. The inner braces
                // end the blocking right after `setChecked`.
                const QSignalBlocker b(rappel_);
                rappel_->setChecked(p.jour_paie_actif);
            }
            // With no stored day the index is -1, which leaves the box without a selection;
            // `_sauvegarder` then sends no day.
            jour_->setCurrentIndex(p.jour_paie_defaut ? jour_->findData(*p.jour_paie_defaut) : -1);
            chargement_ = false;
            ++termines_;
            pile_->setCurrentIndex(1);
            montrer();
        });
}

// The one place that derives the tab's appearance from the switch and the two flags. Call it after
// changing any of them, or the label, the day box and the button would show an older state.
void OngletGeneral::montrer() {
    etatRappel_->setText(rappel_->isChecked() ? QStringLiteral("Activé") : QStringLiteral("Désactivé"));
    blocJour_->setVisible(rappel_->isChecked());
    enregistrer_->setEnabled(!enregistrement_ && !chargement_);
}

void OngletGeneral::_sauvegarder() {
    // Stops a second save from starting while the first is still running; the flag is cleared when
    // the answer arrives, whether it succeeded or not.
    if (enregistrement_) return;
    enregistrement_ = true;
    montrer();
    const ParametresSalairesService s = service_;
    const bool actif = rappel_->isChecked();
    // The day is sent only if the reminder is on and a day is selected. With the switch off and 25
    // still selected in the hidden box, `jour` is empty; with the switch on it is 25.
    const std::optional<int> jour =
        actif && jour_->currentIndex() >= 0 ? std::optional<int>(jour_->currentData().toInt()) : std::nullopt;
    const Montant pct = pourcentSaisi(pourcent_->text());
    tache::lancer(
        this, [s, actif, jour, pct] { s.sauvegarderParametres(actif, jour, pct); },
        [this](tache::Issue<std::monostate> r) {
            enregistrement_ = false;
            montrer();
            if (r.ok())
                BarreMessage::succes(this, QStringLiteral("Paramètres enregistrés"));
            else
                BarreMessage::erreur(this, tache::texteEchec(r, QStringLiteral("Erreur")));
        });
}

// ---------------------------------------------------------------- job titles

OngletPostes::OngletPostes(const ParametresSalairesService& service, QWidget* parent)
    : OngletCatalogue(service, QStringLiteral("Nouveau poste"), QStringLiteral("nouveauPoste"),
                      QStringLiteral("les postes"), parent) {
    // The lambda drops the `bool` that `clicked` carries and calls `ouvrir` without a job title,
    // which opens the dialog for a new one.
    connect(boutonNouveau(), &QPushButton::clicked, this, [this] { ouvrir(); });
}

// Shows the waiting page, reads, then builds one row per job title. A failure leaves early through
// `afficherErreur`, before `postes_` is replaced, so the list and the rows on screen still belong
// together.
void OngletPostes::charger() {
    attendre();
    const ParametresSalairesService s = service_;
    tache::lancer(
        this, [s] { return s.getPostes(false); },
        [this](tache::Issue<QList<Poste>> r) {
            if (!r.ok()) return afficherErreur(r.echec);
            postes_ = *r;
            QList<QWidget*> rangs;
            // The callbacks capture the id, the state and the whole entry by value, since
            // `postes_` is replaced by the next read while the rows are still on screen. The write
            // is given the opposite of the present state: an active title sends false, an inactive
            // one true.
            for (const Poste& p : postes_)
                rangs << rangCatalogue(
                    contenuRang(p.nom, p.actif, {}), p.actif,
                    [s = service_, id = p.id, actif = p.actif] { return s.desactiverPoste(id, !actif); },
                    [this, p] { ouvrir(p); });
            afficherRangs(rangs);
        });
}

// Opens the dialog for a new title when `p` is empty, otherwise for that one. Closing after a save
// is done here: the dialog emits `enregistre` only once the title is written, and stays open when
// the write fails.
DialogPoste* OngletPostes::ouvrir(const std::optional<Poste>& p) {
    auto* d = new DialogPoste(this, service_, p);
    connect(d, &DialogPoste::enregistre, this, [this, d] {
        d->fermer(1);
        charger();
    });
    d->ouvrir();
    return d;
}

// The form is not built here but in the answer to the read below, because its sections depend on
// the types defined in the database. Until then the dialog holds the waiting label and `nom_` has
// no field behind it.
DialogPoste::DialogPoste(QWidget* contexte, const ParametresSalairesService& service, std::optional<Poste> poste)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 480, 560)),
      service_(service),
      poste_(std::move(poste)) {
    setObjectName(QStringLiteral("DialogPoste"));
    definirFermableDehors(false);
    definirTitre(icones::badge, poste_ ? QStringLiteral("Modifier le poste") : QStringLiteral("Nouveau poste"));
    pile_ = new QStackedWidget(carte());
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    attente->setMinimumHeight(120);
    pile_->addWidget(attente);
    contenu()->addWidget(pile_);
    lecture_ = new QLabel(carte());
    lecture_->setWordWrap(true);
    apparence::ton(lecture_, apparence::Ton::erreur);
    lecture_->hide();
    contenu()->addWidget(lecture_);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerPoste"), .variante = "rempli", .glyphe = icones::disquette}, carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogPoste::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
    // Sets the buttons before the read starts, so that "Enregistrer" stays disabled until the
    // default lines are known.
    actualiser();

    const ParametresSalairesService s = service_;
    const std::optional<qint64> id = poste_ ? std::optional<qint64>(poste_->id) : std::nullopt;
    // Gathers the four lists in one result, so the form appears complete or not at all: if any of
    // the reads fails, the whole task fails and the error branch is taken.
    struct Lu {
        QList<TypeMontant> indemnites, primes;
        QList<EmployeMontantLigne> lignesIndemnites, lignesPrimes;
    };
    tache::lancer(
        this,
        [s, id] {
            Lu l;
            l.indemnites = s.getTypesIndemnites();
            l.primes = s.getTypesPrimes();
            // A new job title has no id and therefore no stored lines; its two lists stay empty
            // and the sections start from the types alone.
            if (id) {
                l.lignesIndemnites = s.getIndemnitesPoste(*id);
                l.lignesPrimes = s.getPrimesPoste(*id);
            }
            return l;
        },
        [this](tache::Issue<Lu> r) {
            chargement_ = false;
            if (!r.ok()) {
                // Nothing read: saving now would delete the title's default lines.
                erreurLecture_ = tache::texteEchec(r, QStringLiteral("Lecture impossible des lignes du poste."));
                lecture_->setText(erreurLecture_);
                lecture_->show();
                actualiser();
                return;
            }
            // The types go in first, then the stored lines are applied to them, and both steps
            // come before the sections are created on these models.
            indemnites_.initialiser(r->indemnites);
            primes_.initialiser(r->primes);
            indemnites_.appliquer(r->lignesIndemnites);
            primes_.appliquer(r->lignesPrimes);
            auto* form = new QWidget;
            auto* v = new QVBoxLayout(form);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(10);
            nom_ = new QLineEdit(poste_ ? poste_->nom : QString());
            nom_->setObjectName(QStringLiteral("nomPoste"));
            v->addWidget(personnelui::champ(QStringLiteral("Nom du poste"), nom_, form));
            // The sections receive pointers to the dialog's own models. `_sauvegarder` can
            // therefore read the entered lines from `indemnites_` and `primes_` without going
            // through the widgets.
            auto* si = new SectionLignes(QStringLiteral("Indemnités"), &indemnites_,
                                         QStringLiteral("Aucun type défini"), false, form);
            si->setObjectName(QStringLiteral("boiteIndemnitesPoste"));
            auto* sp =
                new SectionLignes(QStringLiteral("Primes"), &primes_, QStringLiteral("Aucun type défini"), false, form);
            sp->setObjectName(QStringLiteral("boitePrimesPoste"));
            v->addWidget(si);
            v->addWidget(sp);
            v->addStretch(1);
            auto* defile = new ScrollableAvecFleches(form, QMargins(0, 0, 14, 0), pile_);
            // Follows the window's height less 200, kept between 220 and 420: a window of 900
            // gives 420, one of 500 gives 300, and one of 380 gives 220.
            defile->setFixedHeight(std::min(420, std::max(220, window()->height() - 200)));
            pile_->addWidget(defile);
            pile_->setCurrentWidget(defile);
            if (!poste_) nom_->setFocus();
            actualiser();
        });
}

// Saving needs three things: the read has ended, it did not fail, and no write is under way.
// "Annuler" is blocked only during a write, so a dialog whose read failed can still be closed.
void DialogPoste::actualiser() {
    enregistrer_->setEnabled(!chargement_ && !enregistrement_ && erreurLecture_.isEmpty());
    annuler_->setEnabled(!enregistrement_);
}

void DialogPoste::_sauvegarder() {
    // Repeats the conditions of `actualiser`, so the rule holds even if this method is reached
    // other than by the button. `nom_` is tested because the field is created only after a
    // successful read.
    if (chargement_ || enregistrement_ || !erreurLecture_.isEmpty() || !nom_) return;
    const QString nom = nom_->text().trimmed();
    // A name made only of spaces counts as empty: nothing is written and the dialog stays open.
    if (nom.isEmpty()) return;
    enregistrement_ = true;
    actualiser();
    const ParametresSalairesService s = service_;
    const std::optional<qint64> existant = poste_ ? std::optional<qint64>(poste_->id) : std::nullopt;
    // The lines are copied out before the task starts, so the write uses what was entered at the
    // moment of the click.
    const QList<EmployeMontantLigne> li = indemnites_.lignes(), lp = primes_.lignes();
    // This local type hides no library type: the outcome wrapper is written `tache::Issue` with
    // its namespace, and carries this one as its value.
    struct Issue {
        bool lignes = true;  // its default lines written too
    };
    tache::lancer(
        this,
        [s, existant, nom, li, lp] {
            Issue r;
            std::optional<qint64> id = existant;
            if (existant) {
                s.renommerPoste(*existant, nom);
            } else {
                // The id of the new title is not taken from `creerPoste`, so it is looked up in
                // the list by name. An older title may share that name: with ids 3 and 8, the
                // highest, 8, is the one just created.
                s.creerPoste(nom);
                std::optional<qint64> plusRecent;
                for (const Poste& p : s.getPostes(false))
                    if (p.nom == nom && (!plusRecent || p.id > *plusRecent)) plusRecent = p.id;
                id = plusRecent;
            }
            // The job title is written: a failure of its lines is told as such.
            if (id) {
                // The exception must not leave the task. It would count as a failure of the whole
                // save, the dialog would stay open as for a new title, and a second click would
                // create the title again. If the allowances fail, the bonuses are not attempted.
                try {
                    s.definirIndemnitesPoste(*id, li);
                    s.definirPrimesPoste(*id, lp);
                } catch (const std::exception&) {
                    r.lignes = false;
                }
            }
            return r;
        },
        [this](const tache::Issue<Issue>& r) {
            enregistrement_ = false;
            actualiser();
            // Success here means that the title itself is written, even if its lines are not. The
            // message about the lines comes before the signal, because the tab closes the dialog
            // in response; nothing uses the dialog after the `emit`.
            if (r.ok()) {
                if (!r->lignes)
                    BarreMessage::erreur(this,
                                         QStringLiteral("Les lignes par défaut du poste n'ont pas été enregistrées"));
                emit enregistre();
                return;
            }
            // On a failure of the title itself the dialog stays open with what was typed, and its
            // buttons are enabled again, so the save can be repeated.
            personnelui::avertir(this, tache::titreEchec(r),
                                 tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")));
        });
}

// ---------------------------------------------------------------- allowance and sanction types

OngletTypesMontant::OngletTypesMontant(const ParametresSalairesService& service, Genre genre, QWidget* parent)
    : OngletCatalogue(
          service,
          QStringLiteral("Nouveau ") +
              (genre == Genre::indemnites ? QStringLiteral("type d'indemnité") : QStringLiteral("type de sanction")),
          genre == Genre::indemnites ? QStringLiteral("nouveauTypeIndemnite") : QStringLiteral("nouveauTypeSanction"),
          genre == Genre::indemnites ? QStringLiteral("les types d'indemnité")
                                     : QStringLiteral("les types de sanction"),
          parent),
      genre_(genre) {
    // The texts given to the base class above are chosen from the parameter `genre`: `genre_` is
    // not initialised until the base is built, so `libelle()` could not be used there.
    connect(boutonNouveau(), &QPushButton::clicked, this, [this] { ouvrir(); });
}

QString OngletTypesMontant::libelle() const {
    return genre_ == Genre::indemnites ? QStringLiteral("Type d'indemnité") : QStringLiteral("Type de sanction");
}

// One tab class serves two tables. `genre_` is read into a local first, so the task does not need
// the tab, and the same value then picks the table used by the rows' toggles.
void OngletTypesMontant::charger() {
    attendre();
    const ParametresSalairesService s = service_;
    const bool indemnites = genre_ == Genre::indemnites;
    tache::lancer(
        this, [s, indemnites] { return indemnites ? s.getTypesIndemnites(false) : s.getTypesSanctions(false); },
        [this, indemnites](tache::Issue<QList<TypeMontant>> r) {
            if (!r.ok()) return afficherErreur(r.echec);
            types_ = *r;
            QList<QWidget*> rangs;
            const TableTypes table = indemnites ? TableTypes::indemnites : TableTypes::sanctions;
            // Only sanctions pass their criteria as the italic line; for allowances the empty
            // string means that `contenuRang` adds none.
            for (const TypeMontant& t : types_)
                rangs << rangCatalogue(
                    contenuRang(t.nom, t.actif, {texteMontant(t.montant_defaut, StyleMontant::document)}, {},
                                indemnites ? QString() : t.criteres),
                    t.actif,
                    [s = service_, table, id = t.id, actif = t.actif] { return s.desactiverType(table, id, !actif); },
                    [this, t] { ouvrir(t); });
            afficherRangs(rangs);
        });
}

// Unlike the two other dialogs, this one has no class of its own: its fields are local widgets
// captured by the save handler, and the write is run by the tab.
DialogueSuperpose* OngletTypesMontant::ouvrir(const std::optional<TypeMontant>& t) {
    const bool indemnites = genre_ == Genre::indemnites;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("dialogTypeMontant"));
    // `+` binds more tightly than `?:`, so the kind is added only to the second text: an existing
    // entry gives "Modifier", a new sanction type "Nouveau Type de sanction".
    d->definirTitre(icones::etiquette, t ? QStringLiteral("Modifier") : QStringLiteral("Nouveau ") + libelle());
    auto* nom = new QLineEdit(t ? t->nom : QString(), d->carte());
    nom->setObjectName(QStringLiteral("nomType"));
    d->contenu()->addWidget(personnelui::champ(QStringLiteral("Nom"), nom, d->carte()));
    auto* montant = personnelui::champMontant(QStringLiteral("montantType"), d->carte());
    montant->setText(t ? entier(t->montant_defaut) : QStringLiteral("0"));
    d->contenu()->addWidget(personnelui::champ(QStringLiteral("Montant par défaut"), montant, d->carte()));
    // Stays null for allowances, which have no criteria; the save handler tests it and then sends
    // an empty string.
    QPlainTextEdit* criteres = nullptr;
    if (!indemnites) {
        criteres = champCriteres(QStringLiteral("criteresType"), t ? t->criteres : QString(), d->carte());
        d->contenu()->addWidget(
            personnelui::champ(QStringLiteral("Fautes/actions qui déclenchent cette sanction"), criteres, d->carte()));
        d->contenu()->addWidget(noteGrise(QStringLiteral("Purement informatif, sert de rappel."), d->carte()));
    }
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "texte");
    auto* enregistrer = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerType"), .variante = "rempli", .glyphe = icones::disquette}, d->carte());
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    const std::optional<qint64> id = t ? std::optional<qint64>(t->id) : std::nullopt;
    connect(enregistrer, &QPushButton::clicked, this, [this, d, nom, montant, criteres, id, indemnites] {
        // The fields are read before `fermer`, since nothing after the closing should depend on
        // the dialog's widgets. From there on the handler works with plain values and the tab.
        const QString n = nom->text().trimmed();
        const Montant m = Montant::lireChiffres(montant->text());
        const QString c = criteres ? criteres->toPlainText() : QString();
        d->fermer(1);
        if (n.isEmpty()) return;
        const ParametresSalairesService s = service_;
        tache::lancer(
            this,
            [s, id, n, m, c, indemnites] {
                // The id decides between modifying and creating, the kind between the two tables.
                // Mind the order of arguments: the sanction calls take the criteria between the
                // name and the amount.
                if (indemnites) return id ? s.modifierTypeIndemnite(*id, n, m) : s.creerTypeIndemnite(n, m);
                return id ? s.modifierTypeSanction(*id, n, c, m) : s.creerTypeSanction(n, c, m);
            },
            [this](tache::Issue<std::monostate> r) {
                // The dialog is already closed when the answer arrives, so a failure is reported
                // on the tab. The list is read again in both cases.
                if (!r.ok())
                    BarreMessage::erreur(this, tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")));
                charger();
            });
    });
    d->ajouterAction(annuler);
    d->ajouterAction(enregistrer);
    d->ouvrir();
    nom->setFocus();
    return d;
}

// ---------------------------------------------------------------- bonus types

OngletTypesPrimes::OngletTypesPrimes(const ParametresSalairesService& service, QWidget* parent)
    : OngletCatalogue(service, QStringLiteral("Nouveau type de prime"), QStringLiteral("nouveauTypePrime"),
                      QStringLiteral("les types de prime"), parent) {
    connect(boutonNouveau(), &QPushButton::clicked, this, [this] { ouvrir(); });
}

void OngletTypesPrimes::charger() {
    attendre();
    const ParametresSalairesService s = service_;
    tache::lancer(
        this, [s] { return s.getTypesPrimes(false); },
        [this](tache::Issue<QList<TypeMontant>> r) {
            if (!r.ok()) return afficherErreur(r.echec);
            types_ = *r;
            QList<QWidget*> rangs;
            for (const TypeMontant& t : types_)
                rangs << rangCatalogue(
                    contenuRang(t.nom, t.actif, {sousTitreTypePrime(t)}, badgeMode(t),
                                t.criteres.isEmpty() ? QString() : QStringLiteral("Critères : ") + t.criteres),
                    t.actif,
                    [s = service_, id = t.id, actif = t.actif] {
                        return s.desactiverType(TableTypes::primes, id, !actif);
                    },
                    [this, t] { ouvrir(t); });
            afficherRangs(rangs);
        });
}

DialogTypePrime* OngletTypesPrimes::ouvrir(const std::optional<TypeMontant>& t) {
    auto* d = new DialogTypePrime(this, service_, t);
    connect(d, &DialogTypePrime::enregistre, this, [this, d] {
        d->fermer(1);
        charger();
    });
    d->ouvrir();
    return d;
}

DialogTypePrime::DialogTypePrime(QWidget* contexte, const ParametresSalairesService& service,
                                 std::optional<TypeMontant> type)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 500, 560)), service_(service), type_(std::move(type)) {
    setObjectName(QStringLiteral("DialogTypePrime"));
    definirFermableDehors(false);
    definirTitre(icones::etincelle,
                 type_ ? QStringLiteral("Modifier le type de prime") : QStringLiteral("Nouveau type de prime"));
    // The blocks of the three modes are all built, whatever the type; `montrerMode` then shows one
    // of them. Values typed in one mode are therefore still there after a visit to another.
    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    nom_ = new QLineEdit(type_ ? type_->nom : QString());
    nom_->setObjectName(QStringLiteral("nomTypePrime"));
    v->addWidget(personnelui::champ(QStringLiteral("Nom"), nom_, form));
    construireModes(form, v);

    montant_ = personnelui::champMontant(QStringLiteral("montantTypePrime"));
    montant_->setText(type_ ? entier(type_->montant_defaut) : QStringLiteral("0"));
    blocFixe_ = personnelui::champ(QStringLiteral("Montant par défaut"), montant_, form);
    v->addWidget(blocFixe_);
    construireAnciennete(form, v);
    construirePaliers(form, v);
    construireCriteres(form, v);

    auto* defile = new ScrollableAvecFleches(form, QMargins(0, 0, 14, 0), carte());
    defile->setFixedHeight(std::min(440, std::max(220, (contexte ? contexte->window()->height() : 800) - 200)));
    contenu()->addWidget(defile);
    construireActions();

    // An existing type opens in its own mode, and anything that is neither seniority nor tiers is
    // taken as fixed. For a new type `mode_` keeps its initial value.
    if (type_)
        mode_ = type_->estAnciennete() ? QStringLiteral("anciennete")
                : type_->estPaliers()  ? QStringLiteral("paliers")
                                       : QStringLiteral("fixe");
    // Tiers are read at opening only for a type that uses them; otherwise the read waits until the
    // mode is chosen in `_basculerMode`. It must come after the blocks and buttons are built,
    // because it redraws the rows.
    if (type_ && type_->estPaliers()) _chargerPaliers();
    montrerMode();
    montrerPaliers();
    if (!type_) nom_->setFocus();
}

// The three modes of calculation as one row of segments.
void DialogTypePrime::construireModes(QWidget* form, QVBoxLayout* v) {
    auto* segments = new QWidget(form);
    segments->setObjectName(QStringLiteral("segmentsMode"));
    auto* hs = new QHBoxLayout(segments);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(0);
    const QList<std::pair<QString, QString>> modes{{QStringLiteral("Fixe"), QStringLiteral("fixe")},
                                                   {QStringLiteral("Ancienneté"), QStringLiteral("anciennete")},
                                                   {QStringLiteral("Paliers"), QStringLiteral("paliers")}};
    for (const auto& [libelle, valeur] : modes) {
        auto* b = new QPushButton(libelle, segments);
        // The object name ends with the mode's value, for example `mode_paliers`; `montrerMode`
        // compares this name with `mode_` to find the segment to check.
        b->setObjectName(QStringLiteral("mode_") + valeur);
        b->setProperty("segment", true);
        b->setCheckable(true);
        const QString m = valeur;
        connect(b, &QPushButton::clicked, this, [this, m] { _basculerMode(m); });
        hs->addWidget(b, 1);
        segments_ << b;
    }
    v->addWidget(personnelui::champ(QStringLiteral("Mode de calcul"), segments, form));
}

void DialogTypePrime::construireAnciennete(QWidget* form, QVBoxLayout* v) {
    blocAnciennete_ = new QWidget(form);
    auto* va = new QVBoxLayout(blocAnciennete_);
    va->setContentsMargins(0, 0, 0, 0);
    auto* ha = new QHBoxLayout;
    taux_ = personnelui::champMontant(QStringLiteral("tauxTypePrime"));
    taux_->setText(type_ && type_->taux_anciennete ? entier(*type_->taux_anciennete) : QStringLiteral("0"));
    unite_ = new QComboBox;
    unite_->setObjectName(QStringLiteral("uniteTypePrime"));
    unite_->addItem(QStringLiteral("Mois"), QStringLiteral("mois"));
    unite_->addItem(QStringLiteral("Année"), QStringLiteral("annee"));
    // An absent unit counts as "mois", and an unknown one makes `findData` return -1, which `max`
    // raises to 0, again "Mois". A stored "annee" gives index 1.
    unite_->setCurrentIndex(
        std::max(0, unite_->findData(type_ ? type_->unite_anciennete.value_or(QStringLiteral("mois")) : "mois")));
    ha->addWidget(personnelui::champ(QStringLiteral("Taux (FCFA)"), taux_, blocAnciennete_), 2);
    ha->addWidget(personnelui::champ(QStringLiteral("Par"), unite_, blocAnciennete_), 1);
    va->addLayout(ha);
    note_ = noteGrise(QString(), blocAnciennete_);
    note_->setObjectName(QStringLiteral("noteAnciennete"));
    va->addWidget(note_);
    // Connected after the initial text is set, so that filling the field does not call
    // `montrerMode` while the tiers' block is still to be built. `activated` reacts to the user's
    // choices only, not to `setCurrentIndex`.
    connect(taux_, &QLineEdit::textChanged, this, [this] { montrerMode(); });
    connect(unite_, &QComboBox::activated, this, [this] { montrerMode(); });
    v->addWidget(blocAnciennete_);
}

// The tiers' rows, and the line that tells a failed read of them.
void DialogTypePrime::construirePaliers(QWidget* form, QVBoxLayout* v) {
    blocPaliers_ = new QWidget(form);
    auto* vp = new QVBoxLayout(blocPaliers_);
    vp->setContentsMargins(0, 0, 0, 0);
    auto* tp = new QLabel(QStringLiteral("Seuil réalisé à atteindre → montant de la prime"), blocPaliers_);
    apparence::texte(tp, 12, 600);
    vp->addWidget(tp);
    attentePaliers_ = new QLabel(QStringLiteral("Chargement des paliers..."), blocPaliers_);
    apparence::ton(attentePaliers_, apparence::Ton::secondaire);
    vp->addWidget(attentePaliers_);
    // A layout of its own for the rows, so that `montrerPaliers` can empty and refill it without
    // touching the heading above or the add button below.
    lignesPaliers_ = new QVBoxLayout;
    vp->addLayout(lignesPaliers_);
    auto* ajouter = miseenpage::bouton(
        QStringLiteral("Ajouter un palier"),
        {.nom = QStringLiteral("ajouterPalier"), .variante = "contour", .glyphe = icones::plus}, blocPaliers_);
    connect(ajouter, &QPushButton::clicked, this, [this] { ajouterPalier(); });
    auto* hb = new QHBoxLayout;
    hb->addWidget(ajouter);
    hb->addStretch(1);
    vp->addLayout(hb);
    v->addWidget(blocPaliers_);
    lecture_ = new QLabel(form);
    lecture_->setWordWrap(true);
    apparence::ton(lecture_, apparence::Ton::erreur);
    lecture_->hide();
    v->addWidget(lecture_);
}

void DialogTypePrime::construireCriteres(QWidget* form, QVBoxLayout* v) {
    criteres_ = champCriteres(QStringLiteral("criteresTypePrime"), type_ ? type_->criteres : QString(), form);
    criteres_->setPlaceholderText(QStringLiteral("Ex. CA du mois atteint, aucun manquant en caisse…"));
    v->addWidget(personnelui::champ(QStringLiteral("Critères (optionnel)"), criteres_, form));
    v->addWidget(
        noteGrise(QStringLiteral("Purement informatif — le montant/calcul ci-dessus reste seul décisif."), form));
}

void DialogTypePrime::construireActions() {
    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerTypePrime"), .variante = "rempli", .glyphe = icones::disquette}, carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogTypePrime::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
}

void DialogTypePrime::_chargerPaliers() {
    // Set before `montrerPaliers`, which then shows the waiting line in place of the rows and,
    // through `actualiser`, disables saving until the answer arrives.
    chargementPaliers_ = true;
    erreurLecture_.clear();
    lecture_->hide();
    montrerPaliers();
    const ParametresSalairesService s = service_;
    const qint64 id = type_->id;
    tache::lancer(
        this, [s, id] { return s.getPaliers(id); },
        [this](tache::Issue<QList<PalierPrime>> r) {
            chargementPaliers_ = false;
            if (!r.ok()) {
                // The stored tiers are unknown: saving the tiers now would delete them.
                erreurLecture_ = tache::texteEchec(r, QStringLiteral("Lecture impossible des paliers."));
                lecture_->setText(erreurLecture_);
                lecture_->show();
            } else {
                paliers_.clear();
                // The numbers become text because `paliers_` holds what is in the fields, not the
                // stored amounts; `paliersAEcrire` turns it back when saving.
                for (const PalierPrime& p : *r) paliers_.append({entier(p.seuil_min), entier(p.montant)});
                // A type without stored tiers gets one blank row to fill in. After a failed read
                // the list stays empty instead, so choosing the mode again starts a new read.
                if (paliers_.isEmpty()) paliers_.append(PalierSaisi{});
            }
            montrerPaliers();
        });
}

void DialogTypePrime::_basculerMode(const QString& mode) {
    mode_ = mode;
    // Tiers are fetched or started only when the list is empty, so rows already typed survive a
    // switch to "Fixe" and back. A new type has nothing to read and begins with one blank row.
    if (mode_ == u"paliers" && paliers_.isEmpty()) {
        if (type_)
            _chargerPaliers();
        else
            paliers_.append(PalierSaisi{});
    }
    montrerMode();
    montrerPaliers();
}

void DialogTypePrime::ajouterPalier(const PalierSaisi& p) {
    paliers_.append(p);
    montrerPaliers();
}

void DialogTypePrime::retirerPalier(int rang) {
    if (rang < 0 || rang >= paliers_.size()) return;
    paliers_.removeAt(rang);
    montrerPaliers();
}

// Replaces both texts of a row and redraws. As in `retirerPalier`, a rank outside the list is
// ignored: with two rows, only 0 and 1 have an effect.
void DialogTypePrime::definirPalier(int rang, const QString& seuil, const QString& montant) {
    if (rang < 0 || rang >= paliers_.size()) return;
    paliers_[rang] = {seuil, montant};
    montrerPaliers();
}

void DialogTypePrime::montrerMode() {
    // A click on the segment already checked has just unchecked it, since the buttons are
    // independent checkable ones. Setting each from `mode_` brings back exactly one checked
    // segment.
    for (QPushButton* b : segments_) {
        const QSignalBlocker k(b);
        b->setChecked(b->objectName() == QStringLiteral("mode_") + mode_);
    }
    blocFixe_->setVisible(mode_ == u"fixe");
    blocAnciennete_->setVisible(mode_ == u"anciennete");
    blocPaliers_->setVisible(mode_ == u"paliers");
    // The note is worked out from the text as typed, which is why each change of the rate or the
    // unit comes back through this method.
    note_->setText(noteAnciennete(taux_->text(), unite_->currentData().toString()));
    actualiser();
}

// Rebuilds the rows from `paliers_`, the one reference for their content. Ranks are renumbered
// each time: once the first of three rows is removed, the former second one becomes `seuil_0` and
// its handlers write to index 0.
void DialogTypePrime::montrerPaliers() {
    while (QLayoutItem* i = lignesPaliers_->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    attentePaliers_->setVisible(chargementPaliers_);
    if (!chargementPaliers_)
        for (int i = 0; i < paliers_.size(); ++i) {
            auto* w = new QWidget(blocPaliers_);
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            auto* seuil = personnelui::champMontant(QStringLiteral("seuil_%1").arg(i), w);
            seuil->setText(paliers_.at(i).seuil);
            auto* montant = personnelui::champMontant(QStringLiteral("montantPalier_%1").arg(i), w);
            montant->setText(paliers_.at(i).montant);
            // Typing updates `paliers_` without a redraw, which would take the cursor out of the
            // field. The connection comes after `setText`, so filling a row does not write back,
            // and the test on `i` covers a row whose rank has left the list.
            connect(seuil, &QLineEdit::textChanged, this, [this, i](const QString& t) {
                if (i < paliers_.size()) paliers_[i].seuil = t;
            });
            connect(montant, &QLineEdit::textChanged, this, [this, i](const QString& t) {
                if (i < paliers_.size()) paliers_[i].montant = t;
            });
            auto* retirer =
                new BoutonIcone(icones::moinsCercle, icones::teinte(RoleCouleur::erreur), QStringLiteral("Retirer"), w);
            retirer->setObjectName(QStringLiteral("retirerPalier_%1").arg(i));
            connect(retirer, &QToolButton::clicked, this, [this, i] { retirerPalier(i); });
            h->addWidget(personnelui::champ(QStringLiteral("Seuil réalisé"), seuil, w), 1);
            h->addWidget(personnelui::champ(QStringLiteral("Montant prime"), montant, w), 1);
            h->addWidget(retirer, 0, Qt::AlignBottom);
            lignesPaliers_->addWidget(w);
        }
    actualiser();
}

void DialogTypePrime::actualiser() {
    // Lets the display methods be called before `construireActions` has created the buttons.
    if (!enregistrer_) return;
    // A failed tier read blocks only the saves that would write tiers.
    const bool bloque = chargementPaliers_ || (mode_ == u"paliers" && !erreurLecture_.isEmpty());
    enregistrer_->setEnabled(!enregistrement_ && !bloque);
    annuler_->setEnabled(!enregistrement_);
}

void DialogTypePrime::_sauvegarder() {
    if (enregistrement_ || chargementPaliers_ || (mode_ == u"paliers" && !erreurLecture_.isEmpty())) return;
    const QString nom = nom_->text().trimmed();
    if (nom.isEmpty()) return;
    enregistrement_ = true;
    actualiser();
    const ParametresSalairesService s = service_;
    const std::optional<qint64> existant = type_ ? std::optional<qint64>(type_->id) : std::nullopt;
    // Everything is copied into locals because the task below captures by value: the names it uses
    // are these copies, and it touches no field of the dialog.
    const QString criteres = criteres_->toPlainText(), mode = mode_;
    // The default amount is sent in all modes, even when its field is hidden. The rate and the
    // unit go only with seniority: in "fixe" or "paliers" both are sent empty, whatever their
    // fields contain.
    const Montant montant = Montant::lireChiffres(montant_->text());
    const bool anciennete = mode == u"anciennete";
    const std::optional<Montant> taux =
        anciennete ? std::optional<Montant>(Montant::lireChiffres(taux_->text())) : std::nullopt;
    const std::optional<QString> unite =
        anciennete ? std::optional<QString>(unite_->currentData().toString()) : std::nullopt;
    const QList<PalierPrime> paliers = paliersAEcrire(paliers_);
    struct Issue {
        bool paliers = true;  // its tiers written too
    };
    tache::lancer(
        this,
        [=] {
            Issue r;
            std::optional<qint64> id = existant;
            if (existant) {
                s.modifierTypePrime(*existant, nom, criteres, mode, taux, unite, montant);
            } else {
                s.creerTypePrime(nom, criteres, mode, taux, unite, montant);
                // The creation's result gives no id to work with, so the type is found again by
                // its name; with several of the same name, the highest id is the new one.
                id = idParNom(s.getTypesPrimes(false), nom);
            }
            // The type is written: a failure of its tiers is told as such.
            if (id && mode == u"paliers") {
                try {
                    s.definirPaliers(*id, paliers);
                } catch (const std::exception&) {
                    r.paliers = false;
                }
            }
            return r;
        },
        [this](const tache::Issue<Issue>& r) {
            enregistrement_ = false;
            actualiser();
            if (r.ok()) {
                // The warning is given first, since the tab answers `enregistre` by closing this
                // dialog. In the failure case below no signal is sent and the typed values stay on
                // screen.
                if (!r->paliers) BarreMessage::erreur(this, QStringLiteral("Les paliers n'ont pas été enregistrés"));
                emit enregistre();
                return;
            }
            personnelui::avertir(this, tache::titreEchec(r),
                                 tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")));
        });
}

// ---------------------------------------------------------------- screen

ParametresSalairesScreen::ParametresSalairesScreen(DatabaseService& db, const SessionUtilisateur& session,
                                                   QWidget* parent)
    : QWidget(parent), service_(db, session) {
    setObjectName(QStringLiteral("ParametresSalairesScreen"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    BarreTitre titre = barreTitre(this, icones::curseurs, QStringLiteral("Paramètres de salaires"));
    v->addWidget(titre.barre);
    onglets_ = new QTabWidget(this);
    onglets_->setObjectName(QStringLiteral("ongletsParametresSalaires"));
    onglets_->setUsesScrollButtons(true);
    onglets_->setDocumentMode(true);
    // The tabs are created without a parent and become children of the tab widget through
    // `addTab`. The general tab starts its read at once; the four lists wait for their first show,
    // so opening the screen does not read them all.
    general_ = new OngletGeneral(service_);
    postes_ = new OngletPostes(service_);
    indemnites_ = new OngletTypesMontant(service_, OngletTypesMontant::Genre::indemnites);
    primes_ = new OngletTypesPrimes(service_);
    sanctions_ = new OngletTypesMontant(service_, OngletTypesMontant::Genre::sanctions);
    onglets_->addTab(general_, QStringLiteral("Général"));
    onglets_->addTab(postes_, QStringLiteral("Postes"));
    onglets_->addTab(indemnites_, QStringLiteral("Types d'indemnités"));
    onglets_->addTab(primes_, QStringLiteral("Types de primes"));
    onglets_->addTab(sanctions_, QStringLiteral("Types de sanctions"));
    v->addWidget(onglets_, 1);
}
