/*
 * Shows the sales registers with their add, rename and on/off controls, under a card holding the
 * single-cashier switch. CaisseVenteScreen owns the data: charger reads registers and
 * configuration in one task, then construire builds a new page from what is stored. CaissesTab
 * draws the rows and calls the two operations it was given, sauver_ and activer_, so database
 * writes stay in the screen. After a register is saved, the list is read again and comes back to
 * the tab through definirCaisses. Turning a register on or off has no such second read, so the tab
 * updates its own copy. Answers come through callbacks, which is why the tab guards itself and its
 * switches with QPointer.
 */
#include "screens/parametres/caisse_vente_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pictogramme.h"
#include "core/widgets/tache.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"
#include "screens/shared/widgets/cadre_liste_periode.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace pu = parametres_ui;

namespace caisse_vente_detail {

// Shown while caissierUniqueActif is true; the other text is shown while it is false.
// majCarteCaissier picks between them.
const QString kExplicationActif =
    QStringLiteral("Désactivé : le verrou \"en cours de traitement par un collègue\" ne s'applique plus.");
const QString kExplicationInactif = QStringLiteral(
    "Si ce maquis n'a jamais qu'un seul caissier en même temps, active ce réglage pour éviter les faux blocages "
    "\"en cours de traitement par un collègue\".");

// Asks for the current theme at the time of the call. The icons receive a lambda that calls this
// function instead of a ready-made colour, so the colour is not frozen when the row is built.
QColor primaireLisible() { return pu::lisible(AppTheme::courant().primaire); }

}  // namespace caisse_vente_detail

namespace cvd = caisse_vente_detail;

// ---------------------------------------------------------------- tab

CaissesTab::CaissesTab(const SessionUtilisateur* session, QList<Caisse> caisses, OpSauver sauver, OpActiver activer,
                       QWidget* parent)
    : QWidget(parent),
      session_(session),
      caisses_(std::move(caisses)),
      sauver_(std::move(sauver)),
      activer_(std::move(activer)) {
    setObjectName(QStringLiteral("CaissesTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bandeau = new QWidget(this);
    bandeau->setObjectName(QStringLiteral("bandeauCaisses"));
    auto* hb = new QHBoxLayout(bandeau);
    hb->setContentsMargins(20, 12, 20, 12);
    hb->setSpacing(12);
    hb->addWidget(pu::note(QStringLiteral("Chaque caissier est rattaché à une caisse — l'arrêt de caisse se fait alors "
                                          "indépendamment pour chacune."),
                           bandeau),
                  1);
    // Without this right the button is not created at all, whereas the edit controls of the rows
    // stay visible but disabled.
    if (pu::aSousDroit(session_, Droit::nouvelleCaisse)) {
        ajouter_ = pu::bouton(QStringLiteral("Ajouter"), glyphes::plus, "rempli", bandeau);
        ajouter_->setObjectName(QStringLiteral("ajouter"));
        connect(ajouter_, &QPushButton::clicked, this, &CaissesTab::creerCaisse);
        hb->addWidget(ajouter_);
    }
    v->addWidget(bandeau);

    auto* porteur = new QWidget;
    auto* pv = new QVBoxLayout(porteur);
    pv->setContentsMargins(16, 8, 16, 16);
    auto* colonne = new QWidget;
    // This layout is what construireLignes empties and refills, so it has to exist before the call
    // at the end of the constructor.
    lignes_ = new QVBoxLayout(colonne);
    lignes_->setContentsMargins(0, 0, 0, 0);
    lignes_->setSpacing(8);
    pv->addWidget(pu::centrer(colonne, 720, porteur));
    pv->addStretch(1);
    // The stretch factor gives the list the remaining height, so the banner keeps its place above
    // while the rows scroll.
    v->addWidget(pu::zoneDefilante(porteur, this), 1);
    construireLignes();
}

// Takes over the freshly read list and rebuilds the rows from it, so a register created or renamed
// appears without the page being built again.
void CaissesTab::definirCaisses(QList<Caisse> caisses) {
    caisses_ = std::move(caisses);
    construireLignes();
}

// Rebuilds the rows from caisses_, starting from an emptied layout; without that first step a
// second call would add the rows under the old ones. An empty list gives a single centred message
// instead.
void CaissesTab::construireLignes() {
    pu::vider(lignes_);
    // The layout is installed on the column widget, so its parent widget is the right parent for
    // the new rows.
    QWidget* colonne = lignes_->parentWidget();
    if (caisses_.isEmpty()) {
        auto* vide = pu::note(QStringLiteral("Aucune caisse créée"), colonne, 14);
        vide->setObjectName(QStringLiteral("aucuneCaisse"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setContentsMargins(0, 40, 0, 0);
        lignes_->addWidget(vide);
        return;
    }
    // Looked up once per rebuild and applied to both the pencil and the switch: without the right,
    // the row can be read but not changed.
    const bool modifier = pu::aSousDroit(session_, Droit::modifierCaisse);
    for (const Caisse& c : caisses_) {
        auto* ligne = new QFrame(colonne);
        ligne->setObjectName(QStringLiteral("ligneCaisse"));
        ligne->setProperty("role", "carte");
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(16, 8, 12, 8);
        h->setSpacing(12);
        h->addWidget(new Pictogramme(
            glyphes::caisse, 24, [] { return cvd::primaireLisible(); }, ligne));
        auto* nom = pu::libelleGras(c.nom, ligne, 15);
        nom->setObjectName(QStringLiteral("nom"));
        h->addWidget(nom, 1);
        auto* edit = new BoutonIcone(
            glyphes::crayon, [] { return cvd::primaireLisible(); }, QStringLiteral("Modifier"), ligne);
        edit->setObjectName(QStringLiteral("modifier"));
        edit->setEnabled(modifier);
        auto* actif = new Interrupteur(ligne);
        actif->setObjectName(QStringLiteral("actif"));
        actif->setChecked(c.actif);
        actif->setEnabled(modifier);
        h->addWidget(edit);
        h->addWidget(actif);
        lignes_->addWidget(ligne);

        // The callbacks below keep the id and not the loop's reference, which is valid only during
        // its own turn of the loop.
        const qint64 id = c.id;
        // The register is searched again at click time, so the form opens with the values now in
        // caisses_, including an on/off change made since the row was built. If the id is no
        // longer in the list, nothing opens.
        connect(edit, &QToolButton::clicked, this, [this, id] {
            for (const Caisse& x : caisses_)
                if (x.id == id) return ouvrirFormulaire(x);
        });
        // The rows can be rebuilt before the write answers, so the switch is held through a
        // pointer that becomes null when the widget is destroyed.
        QPointer<Interrupteur> pi(actif);
        // Reacts to clicked, which Qt emits for a user action but not for setChecked. Putting the
        // switch back after a failure therefore does not start another write.
        connect(actif, &QAbstractButton::clicked, this, [this, id, pi](bool valeur) {
            QPointer<CaissesTab> garde(this);
            activer_(id, valeur, [garde, id, valeur, pi](bool ok) {
                if (!garde) return;
                // The switch already shows the new value, so success only has to update the tab's
                // copy; the next form opened from this row then starts from it.
                if (ok) {
                    for (Caisse& x : garde->caisses_)
                        if (x.id == id) x.actif = valeur;
                    return;
                }
                // The write failed: the row shows the stored value again.
                if (pi) pi->setChecked(!valeur);
                BarreMessage::erreur(garde, QStringLiteral("Erreur lors de l'enregistrement"));
            });
        });
    }
}

// Creates a register straight away, with no form. It does not touch caisses_ itself: the new row
// arrives through definirCaisses once the list has been read again.
void CaissesTab::creerCaisse() {
    Caisse c;
    // The same sauver_ operation serves creation and editing. Here the id is 0, while the form
    // sends the id of the register being edited.
    c.id = 0;
    // The number is the count of loaded registers plus one: with two registers in the list, the
    // name is "Caisse 3".
    c.nom = QStringLiteral("Caisse %1").arg(caisses_.size() + 1);
    c.actif = true;
    QPointer<CaissesTab> garde(this);
    sauver_(c, [garde](bool ok, const QString& refus) {
        if (!garde) return;
        if (ok)
            BarreMessage::succes(garde, QStringLiteral("Caisse créée"));
        else
            BarreMessage::erreur(garde, refus.isEmpty() ? QStringLiteral("Erreur lors de la création") : refus);
    });
}

// Opens the edit form filled from the given register. The id is copied before the dialog opens, so
// nothing here needs the reference after the method returns. The write starts when the dialog
// reports that it has closed with code 1.
void CaissesTab::ouvrirFormulaire(const Caisse& caisse) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 360));
    d->setObjectName(QStringLiteral("dialogueCaisse"));
    d->definirTitre(glyphes::caisse, QStringLiteral("Modifier la caisse"));
    QWidget* carte = d->carte();
    auto* nom = new ChampTexte(QStringLiteral("Nom de la caisse"), carte);
    nom->setObjectName(QStringLiteral("nom"));
    nom->edit()->setMaxLength(100);
    nom->edit()->setPlaceholderText(QStringLiteral("ex. Caisse 1"));
    nom->definirTexte(caisse.nom);
    d->contenu()->addWidget(nom);
    auto* ligneActif = new QWidget(carte);
    auto* ha = new QHBoxLayout(ligneActif);
    ha->setContentsMargins(0, 0, 0, 0);
    ha->addWidget(new QLabel(QStringLiteral("Active"), ligneActif), 1);
    auto* actif = new Interrupteur(ligneActif);
    actif->setObjectName(QStringLiteral("active"));
    actif->setChecked(caisse.actif);
    ha->addWidget(actif);
    d->contenu()->addWidget(ligneActif);

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler->setProperty("variante", "texte");
    auto* enregistrer = new QPushButton(QStringLiteral("Enregistrer"), carte);
    enregistrer->setObjectName(QStringLiteral("enregistrer"));
    enregistrer->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(enregistrer);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QPointer<CaissesTab> garde(this);
    const qint64 id = caisse.id;
    // The values are read before the dialog deletes itself.
    auto valeurs = std::make_shared<Caisse>();
    connect(enregistrer, &QPushButton::clicked, d, [d, nom, actif, id, valeurs] {
        // A name made of blanks leaves the dialog open and writes nothing. Otherwise the outer
        // blanks are dropped, so "  Bar " is sent as "Bar".
        if (nom->texte().trimmed().isEmpty()) return;
        valeurs->id = id;
        valeurs->nom = nom->texte().trimmed();
        valeurs->actif = actif->isChecked();
        d->fermer(1);
    });
    // Enter goes through the button's click, so the blank-name check above applies to it as well.
    connect(nom->edit(), &QLineEdit::returnPressed, enregistrer, &QPushButton::click);
    // Cancelling closes with 0, and valeurs is then left unused. The connection belongs to the tab
    // and not to the dialog, and the write is given the shared copy of the values instead of the
    // input widgets.
    connect(d, &DialogueSuperpose::ferme, this, [garde, valeurs](int r) {
        if (r != 1 || !garde) return;
        garde->sauver_(*valeurs, [garde](bool ok, const QString& refus) {
            if (!garde) return;
            if (ok)
                BarreMessage::succes(garde, QStringLiteral("Caisse enregistrée"));
            else
                BarreMessage::erreur(garde,
                                     refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : refus);
        });
    });
    d->ouvrir();
    // The focus is set once control is back in the event loop, after the dialog has been opened.
    // Using the field as the timer's context drops the call if the field is destroyed first.
    QTimer::singleShot(0, nom->edit(), [e = nom->edit()] { e->setFocus(); });
}

// ---------------------------------------------------------------- page

CaisseVenteScreen::CaisseVenteScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                                     QWidget* parent)
    : EcranParametres(db, session, cle, glyphes::caisse, QStringLiteral("Caisse de vente"), parent) {
    setObjectName(QStringLiteral("CaisseVenteScreen"));
    // The first read starts here; the retry actions on the failure displays call the same method
    // again.
    charger();
}

// Registers and configuration are read in the same task and stored together, so the page does not
// mix a new list with an old configuration. What a failure shows depends on whether an earlier
// read succeeded, which config_ being set tells.
void CaisseVenteScreen::charger() {
    montrerChargement();
    struct Lecture {
        QList<Caisse> caisses;
        ConfigCave config;
    };
    const ParametresService svc = service();
    tache::lancer(
        this,
        [svc] {
            return Lecture{svc.getCaisses(), svc.getConfig()};
        },
        [this](tache::Issue<Lecture> r) {
            // A failed read keeps the registers of the last good one and says so above them.
            const bool inj = listeperiode::injoignable(r);
            // With no earlier good read there is nothing to keep, so the failure takes the whole
            // page, with a retry.
            if (!r.ok() && !config_)
                return montrerContenu(
                    pu::pageListeEchouee(QStringLiteral("les caisses"), inj, nullptr, [this] { charger(); }));
            if (r.ok()) {
                caisses_ = r->caisses;
                config_ = r->config;
            }
            // Empty means that the last read succeeded. After a failure it holds the kind of
            // failure, and false is a real value here, not the absence of a failure.
            echecCaisses_ = r.ok() ? std::nullopt : std::optional<bool>(inj);
            construire();
        });
}

// Builds a complete new page and points the member widgets at the new controls, so it can run
// again after each read. The page is handed over at the end, once it is fully assembled.
void CaisseVenteScreen::construire() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 16, 0, 0);
    v->setSpacing(8);

    // Tests whether a failure is recorded, not its value: an optional holding false still shows
    // the notice.
    if (echecCaisses_) {
        auto* echec = new listeperiode::EchecLecture(page, QStringLiteral("les caisses"), [this] { charger(); });
        echec->echoue(*echecCaisses_);
        auto* rangee = pu::centrer(echec, 720, page);
        rangee->layout()->setContentsMargins(16, 0, 16, 0);
        v->addWidget(rangee);
    }
    if (config_) {
        auto* carte = new QFrame(page);
        carte->setObjectName(QStringLiteral("carteCaissierUnique"));
        carte->setProperty("role", "carte");
        auto* h = new QHBoxLayout(carte);
        h->setContentsMargins(16, 12, 16, 12);
        h->setSpacing(14);
        h->addWidget(new Pictogramme(
                         glyphes::personnes, 28, [] { return cvd::primaireLisible(); }, carte),
                     0, Qt::AlignTop);
        auto* textes = new QVBoxLayout;
        textes->setSpacing(4);
        textes->addWidget(pu::libelleGras(QStringLiteral("Un seul caissier à la fois"), carte, 15));
        explicationCaissier_ = pu::note(QString(), carte, 12);
        textes->addWidget(explicationCaissier_);
        // A read can succeed as a task and still return a configuration marked as failed. The card
        // then carries a notice and its switch is disabled, because saving would write that whole
        // configuration back.
        if (config_->lectureEchouee()) textes->addWidget(pu::bandeauLectureEchouee(carte));
        h->addLayout(textes, 1);
        caissierUnique_ = new Interrupteur(carte);
        caissierUnique_->setObjectName(QStringLiteral("caissierUnique"));
        caissierUnique_->setChecked(config_->caissierUniqueActif);
        caissierUnique_->setEnabled(!config_->lectureEchouee());
        // Takes the place of the switch while a write is running; majCarteCaissier shows one or
        // the other.
        attenteCaissier_ = new Indicateur(20, {}, carte);
        attenteCaissier_->hide();
        h->addWidget(caissierUnique_, 0, Qt::AlignVCenter);
        h->addWidget(attenteCaissier_, 0, Qt::AlignVCenter);
        connect(caissierUnique_, &QAbstractButton::clicked, this, &CaisseVenteScreen::toggleCaissierUnique);
        auto* rangee = pu::centrer(carte, 720, page);
        rangee->layout()->setContentsMargins(16, 0, 16, 0);
        v->addWidget(rangee);
        // Fills in the explanation, created empty above, and must come after the three widgets it
        // updates have been created.
        majCarteCaissier();
    }

    // Both operations below run long after this method has returned, so they hold their own copy
    // of the service.
    const ParametresService svc = service();
    auto sauver = [this, svc](const Caisse& c, CaissesTab::FiniSauver fini) {
        pu::ecrireEtRelire(
            this, [svc, c] { return svc.sauvegarderCaisse(c); }, [svc] { return svc.getCaisses(); },
            [this](QList<Caisse> lues) {
                caisses_ = std::move(lues);
                if (onglet_) onglet_->definirCaisses(caisses_);
            },
            fini);
    };
    // Writes the flag without reading the list again; the tab adjusts its row and its copy from
    // the result passed to fini.
    auto activer = [this, svc](qint64 id, bool actif, CaissesTab::Fini fini) {
        pu::executer(
            this, [svc, id, actif] { return svc.toggleActifCaisse(id, actif); }, fini);
    };
    onglet_ = new CaissesTab(session(), caisses_, sauver, activer, page);
    v->addWidget(onglet_, 1);
    montrerContenu(page);
}

// Brings the card in line with config_ and enregistrement_. Calling setChecked here does not emit
// clicked, so refreshing the card cannot start a save.
void CaisseVenteScreen::majCarteCaissier() {
    if (!config_ || !caissierUnique_) return;
    explicationCaissier_->setText(config_->caissierUniqueActif ? cvd::kExplicationActif : cvd::kExplicationInactif);
    caissierUnique_->setChecked(config_->caissierUniqueActif);
    caissierUnique_->setVisible(!enregistrement_);
    attenteCaissier_->setVisible(enregistrement_);
}

void CaisseVenteScreen::toggleCaissierUnique(bool actif) {
    // Refuses a second change while one is being written, and repeats the failed-configuration
    // check behind the disabled switch.
    if (!config_ || config_->lectureEchouee() || enregistrement_) return;
    enregistrement_ = true;
    // By the time the write answers, config_ already holds the new value, so the old one is kept
    // apart. Going from off to on, avant is false; if the write fails, false is put back and the
    // card is refreshed.
    const bool avant = config_->caissierUniqueActif;
    config_->caissierUniqueActif = actif;
    majCarteCaissier();
    const ParametresService svc = service();
    // Copied after the change, so the full configuration is written with the new flag, and later
    // changes to config_ do not reach the running write.
    const ConfigCave c = *config_;
    tache::lancer(
        this, [svc, c] { return svc.sauvegarderConfig(c); },
        [this, avant](tache::Issue<std::monostate> r) {
            enregistrement_ = false;
            if (!r.ok()) {
                config_->caissierUniqueActif = avant;
                BarreMessage::erreur(this, tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")));
            }
            majCarteCaissier();
        });
}
