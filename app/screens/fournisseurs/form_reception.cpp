/*
 * Builds the form that receives a pending supplier order, keeps what is typed in etat_, and hands
 * over the result on confirmation. Each text field writes its raw text into etat_ and then calls
 * rafraichirMontants, which recomputes the labels from there, so no label holds a figure of its
 * own. The packaging panel waits for a background read, and is rebuilt whenever "Tous" is
 * switched. _submit gets either a refusal or a complete reception from etat_ and passes the latter
 * to a callback answering true or false. ouvrirReceptionCommande supplies the callbacks that reach
 * the services.
 */
#include "screens/fournisseurs/form_reception.h"

#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/fournisseurs/commandes_ui.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commandesetat;

// The widgets are built before the packaging read starts, because its answer goes straight to
// dessinerEmballages, which needs the panel's layout, ring and empty text to exist.
FormReception::FormReception(QWidget* contexte, StockAppro appro, const Horloge& horloge, LireEmballages lireEmballages,
                             Soumettre onSubmit)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 960)),
      etat_(std::move(appro), horloge.aujourdhui()),
      horloge_(horloge),
      onSubmit_(std::move(onSubmit)) {
    setObjectName(QStringLiteral("FormReception"));
    definirFermableDehors(false);
    definirTitre(icones::boite, QStringLiteral("Réceptionner : ") + etat_.appro().fournisseurNom);

    construireEntete();

    auto* panes = new QHBoxLayout();
    panes->setSpacing(16);
    panes->addWidget(construireLignes(), 1);
    panes->addWidget(construireEmballages(responsiveDialogWidth(contexte, 960)));
    auto* corps = new QWidget(carte());
    corps->setLayout(panes);
    panes->setContentsMargins(0, 0, 0, 0);
    // The body takes the window height less 260, kept between 200 and 460: a 600 high window gives
    // 340, an 800 high one gives 460, and a 400 high one gives 200.
    corps->setMinimumHeight(std::min(460, std::max(200, contexte->window()->height() - 260)));
    contenu()->addWidget(corps, 1);

    construireActions();
    // Fills the labels just built from the prefilled texts. The packaging rows do not exist yet,
    // so restera_ is still empty here.
    rafraichirMontants();

    QPointer<FormReception> moi(this);
    // The ids are copied out first so that the worker does not touch etat_, which the fields may
    // be changing meanwhile.
    const QList<qint64> ids = etat_.idsLignes();
    tache::lancer(
        this, [lireEmballages, ids] { return lireEmballages ? lireEmballages(ids) : QList<EmballageReception>(); },
        [moi](tache::Issue<QList<EmballageReception>> r) {
            // The form may have been closed and destroyed while the read was running; the QPointer
            // is then null and the answer is dropped.
            if (!moi) return;
            if (r.ok()) moi->etat_.definirEmballages(*r);
            // The flag drops whether the read succeeded or failed, so the ring does not turn for
            // ever. It must drop before the redraw, which stops early while the flag is set.
            moi->chargementEmballages_ = false;
            moi->dessinerEmballages();
        });
}

// The reception day and the close button.
void FormReception::construireEntete() {
    auto* entete = new QHBoxLayout();
    auto* jour = new ChampDate(QStringLiteral("Date de réception"), etat_.jour, carte());
    jour->setObjectName(QStringLiteral("dateReception"));
    jour->definirDernierJour(horloge_.aujourdhui());
    // Only the state is updated: nothing shown in the form is recomputed from the day, which is
    // read again when the reception is built.
    connect(jour, &ChampDate::choisie, this, [this](const QDate& j) { etat_.jour = j; });
    champJour_ = jour;
    entete->addWidget(jour);
    entete->addStretch(1);
    auto* fermer = new QToolButton(carte());
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setProperty("variante", "icone");
    fermer->setToolTip(QStringLiteral("Fermer"));
    fermer->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texte; }));
    // The explicit this-> is required: the local button is also called fermer and would hide the
    // dialog's method.
    connect(fermer, &QToolButton::clicked, this, [this] { this->fermer(0); });
    entete->addWidget(fermer, 0, Qt::AlignTop);
    contenu()->addLayout(entete);
}

// Lines received: a card per ordered line, then the invoiced total.
QWidget* FormReception::construireLignes() {
    auto* gauche = new QWidget(carte());
    auto* vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    auto* tg = new QLabel(QStringLiteral("Produits reçus"), gauche);
    apparence::texte(tg, 15, 700);
    vg->addWidget(tg);
    auto* zone = miseenpage::zoneDefilante(nullptr, gauche, Qt::ScrollBarAsNeeded);
    zone->setObjectName(QStringLiteral("defilementLignes"));
    auto* cartes = new QWidget(zone);
    auto* vc = new QVBoxLayout(cartes);
    vc->setContentsMargins(0, 0, 4, 0);
    vc->setSpacing(6);
    for (const StockApproLigne& l : etat_.appro().lignes) vc->addWidget(construireCarteLigne(l, cartes));
    vc->addStretch(1);
    zone->setWidget(cartes);
    vg->addWidget(zone, 1);
    auto* regle = new QFrame(gauche);
    regle->setObjectName(QStringLiteral("regleReception"));
    regle->setFrameShape(QFrame::HLine);
    vg->addWidget(regle);
    total_ = new QLabel(gauche);
    total_->setObjectName(QStringLiteral("totalFacture"));
    total_->setAlignment(Qt::AlignRight);
    apparence::texte(total_, 15, 800);
    vg->addWidget(total_);
    return gauche;
}

// One ordered line: its name and order, the received count and price typed, and the line's amount.
QFrame* FormReception::construireCarteLigne(const StockApproLigne& l, QWidget* cartes) {
    auto* c = new QFrame(cartes);
    c->setObjectName(QStringLiteral("carteLigneReception"));
    auto* h = new QHBoxLayout(c);
    h->setContentsMargins(10, 6, 10, 6);
    auto* noms = new QVBoxLayout();
    auto* nom = new QLabel(l.produitNom, c);
    // With the Ignored policy the name's own length does not count in the layout, so a long
    // product name cannot push the fields out of the card; the minimum of 60 keeps some of it
    // visible.
    nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nom->setMinimumWidth(60);
    apparence::texte(nom, 14, 600);
    noms->addWidget(nom);
    auto* cmd = new QLabel(QStringLiteral("Cmd : ") + conditionnement::equivalence(l.quantite, l.parCasier), c);
    cmd->setObjectName(QStringLiteral("commande_%1").arg(l.id));
    apparence::texte(cmd, 12);
    apparence::ton(cmd, apparence::Ton::secondaire);
    noms->addWidget(cmd);
    // What the typed count brings into the stock, in units.
    auto* unites = new QLabel(c);
    unites->setObjectName(QStringLiteral("unites_%1").arg(l.id));
    apparence::texte(unites, 12, 600);
    noms->addWidget(unites);
    // The crate size is kept beside the label so that rafraichirMontants can word the count
    // without looking up the order line again.
    unites_.insert(l.id, {unites, l.parCasier});
    h->addLayout(noms, 1);
    // The starting text is given in the constructor, before textChanged is connected, so building
    // the card neither writes to the state nor triggers a refresh while the maps are half filled.
    auto* q = new QLineEdit(etat_.textesQuantite.value(l.id), c);
    q->setObjectName(QStringLiteral("recu_%1").arg(l.id));
    q->setFixedWidth(62);
    q->setAlignment(Qt::AlignCenter);
    q->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The id is captured by value and the line reference is left out, so the slot does not depend
    // on how long that reference stays valid. Any edit refreshes the whole form, since the total
    // depends on each line.
    connect(q, &QLineEdit::textChanged, this, [this, id = l.id](const QString& t) {
        etat_.textesQuantite[id] = t;
        rafraichirMontants();
    });
    h->addWidget(miseenpage::avecLibelle(
        QStringLiteral("Reçu (%1) *").arg(conditionnement::libelleQuantite(l.parCasier).toLower()), q, c));
    auto* p = new QLineEdit(etat_.textesPrix.value(l.id), c);
    p->setObjectName(QStringLiteral("prix_%1").arg(l.id));
    p->setFixedWidth(86);
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->setInputMethodHints(Qt::ImhDigitsOnly);
    attacherFiltre(p, MontantFormatter(bornes::chiffresEntiers(14, 2)));  // reception prices: DECIMAL(14,2)
    connect(p, &QLineEdit::textChanged, this, [this, id = l.id](const QString& t) {
        etat_.textesPrix[id] = t;
        rafraichirMontants();
    });
    h->addWidget(miseenpage::avecLibelle(conditionnement::libellePrix(l.parCasier), p, c));
    auto* m = new QLabel(c);
    m->setObjectName(QStringLiteral("montant_%1").arg(l.id));
    m->setMinimumWidth(100);
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(m, 13, 700);
    h->addWidget(m);
    qteCtrl_.insert(l.id, q);
    prixCtrl_.insert(l.id, p);
    montants_.insert(l.id, m);
    return c;
}

// Crates handed back, listed once the supplier's packaging is read.
QFrame* FormReception::construireEmballages(int largeurDialogue) {
    auto* droite = new QFrame(carte());
    droite->setObjectName(QStringLiteral("panneauEmballagesReception"));
    // The panel takes half the dialog's width but no more than 420: a width of 960 gives 420, a
    // width of 700 gives 350.
    droite->setFixedWidth(std::min(420, largeurDialogue / 2));
    auto* vd = new QVBoxLayout(droite);
    vd->setContentsMargins(12, 8, 12, 8);
    auto* td = new QHBoxLayout();
    auto* titreE = new QLabel(QStringLiteral("Emballages récupérés"), droite);
    apparence::texte(titreE, 15, 700);
    td->addWidget(titreE, 1);
    tous_ = new QCheckBox(QStringLiteral("Tous"), droite);
    tous_->setObjectName(QStringLiteral("tous"));
    // The flag must reach the state before the redraw, because emballagesAffiches is asked again
    // there for the rows to show.
    connect(tous_, &QCheckBox::toggled, this, [this](bool oui) {
        etat_.tous = oui;
        dessinerEmballages();
    });
    td->addWidget(tous_);
    vd->addLayout(td);
    attente_ = new Indicateur(24, {}, droite);
    vd->addWidget(attente_, 0, Qt::AlignHCenter);
    auto* zoneE = miseenpage::zoneDefilante(nullptr, droite, Qt::ScrollBarAsNeeded);
    conteneurEmballages_ = new QWidget(zoneE);
    listeEmballages_ = new QVBoxLayout(conteneurEmballages_);
    listeEmballages_->setContentsMargins(0, 0, 0, 0);
    zoneE->setWidget(conteneurEmballages_);
    vd->addWidget(zoneE, 1);
    vide_ = new QLabel(droite);
    vide_->setObjectName(QStringLiteral("aucunEmballageReception"));
    vide_->setAlignment(Qt::AlignCenter);
    vide_->setWordWrap(true);
    apparence::ton(vide_, apparence::Ton::secondaire);
    vide_->hide();
    vd->addWidget(vide_);
    return droite;
}

void FormReception::construireActions() {
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setProperty("variante", "texte");
    connect(annuler, &QPushButton::clicked, this, [this] { this->fermer(0); });
    ajouterAction(annuler);
    libelleConfirmer_ = QStringLiteral("Confirmer la réception");
    confirmer_ = new QPushButton(libelleConfirmer_, carte());
    confirmer_->setObjectName(QStringLiteral("confirmerReception"));
    confirmer_->setProperty("variante", "rempli");
    connect(confirmer_, &QPushButton::clicked, this, &FormReception::_submit);
    ajouterAction(confirmer_);
}

// Sets the day from code. The state is written directly rather than through the field's choisie
// signal, so the result does not depend on definirDate emitting it. The cast holds because
// construireEntete stores nothing but a ChampDate in champJour_.
void FormReception::choisirJour(const QDate& jour) {
    etat_.jour = jour;
    static_cast<ChampDate*>(champJour_)->definirDate(jour);
}

// Goes through the checkbox so that the state and the rows follow by its toggled slot. Qt emits
// that signal only on a change, so passing the current value redraws nothing.
void FormReception::definirTous(bool tous) { tous_->setChecked(tous); }

// Recomputes every derived label from the state, using the maps as the list of what is on screen.
// A label must therefore leave its map before it is destroyed.
void FormReception::rafraichirMontants() {
    for (auto it = montants_.cbegin(); it != montants_.cend(); ++it)
        it.value()->setText(Formatters::fcfa(etat_.montant(it.key())));
    total_->setText(QStringLiteral("Total facturé : ") + Formatters::fcfa(etat_.total()));
    for (auto it = restera_.cbegin(); it != restera_.cend(); ++it)
        it.value()->setText(texteQuantite(etat_.restera(it.key())));
    for (auto it = unites_.cbegin(); it != unites_.cend(); ++it)
        it.value().first->setText(QStringLiteral("Reçu : ") +
                                  conditionnement::equivalence(etat_.quantite(it.key()), it.value().second));
}

// Rebuilds the packaging rows from the state. It runs when the read ends and at each switch of
// "Tous", so it first removes what an earlier call left.
void FormReception::dessinerEmballages() {
    attente_->setVisible(chargementEmballages_);
    // takeAt only detaches the layout item: the row widget and the item must each be released. The
    // closing stretch is an item without a widget, hence the test.
    while (QLayoutItem* it = listeEmballages_->takeAt(0)) {
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    // The typed counts live in the state: the "Tous" switch rebuilds the rows without losing them.
    renduCtrl_.clear();
    // Both maps are emptied before the early return below, so no later refresh can write to a
    // label already waiting for deletion.
    restera_.clear();
    if (chargementEmballages_) return;
    const QList<EmballageReception> affiches = etat_.emballagesAffiches();
    for (const EmballageReception& e : affiches) {
        auto* r = new QFrame(conteneurEmballages_);
        r->setObjectName(QStringLiteral("ligneRendu"));
        auto* h = new QHBoxLayout(r);
        h->setContentsMargins(0, 4, 0, 4);
        auto* noms = new QVBoxLayout();
        auto* nom = new QLabel(e.nom, r);
        apparence::texte(nom, 13, 600);
        noms->addWidget(nom);
        auto* stock = new QLabel(QStringLiteral("En stock : %1 unités").arg(texteQuantite(e.qteMagasin)), r);
        apparence::texte(stock, 12);
        apparence::ton(stock, apparence::Ton::secondaire);
        noms->addWidget(stock);
        h->addLayout(noms, 1);
        // The "0" is only a display default for a packaging with no text in the state; since the
        // slot is connected afterwards, showing it stores nothing.
        auto* champ = new QLineEdit(etat_.textesRendus.value(e.id, QStringLiteral("0")), r);
        champ->setObjectName(QStringLiteral("rendu_%1").arg(e.id));
        champ->setFixedWidth(80);
        champ->setAlignment(Qt::AlignCenter);
        champ->setInputMethodHints(Qt::ImhDigitsOnly);
        // Accepts zero to six digits, so at most 999999, and lets the field be emptied while
        // typing. The field owns the validator, which goes with the row.
        champ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), champ));
        connect(champ, &QLineEdit::textChanged, this, [this, id = e.id](const QString& t) {
            etat_.textesRendus[id] = t;
            rafraichirMontants();
        });
        h->addWidget(miseenpage::avecLibelle(QStringLiteral("Rendus"), champ, r));
        auto* restera = new QLabel(r);
        restera->setObjectName(QStringLiteral("restera_%1").arg(e.id));
        restera->setMinimumWidth(50);
        restera->setAlignment(Qt::AlignCenter);
        apparence::texte(restera, 13, 700);
        h->addWidget(miseenpage::avecLibelle(QStringLiteral("Restera"), restera, r));
        renduCtrl_.insert(e.id, champ);
        restera_.insert(e.id, restera);
        listeEmballages_->addWidget(r);
    }
    listeEmballages_->addStretch(1);
    vide_->setText(etat_.texteAucunEmballage());
    vide_->setVisible(affiches.isEmpty());
    // The "Restera" labels were created without text, so this call must come after they are in
    // restera_.
    rafraichirMontants();
}

// Confirms the reception. A refusal is shown and leaves the form as it was; otherwise the button
// stays disabled until the callback answers, then the form closes with 1 or shows the failure and
// can be confirmed again with its values intact.
void FormReception::_submit() {
    // The disabled button is not enough, because this method is public and can be called directly
    // while a write is pending.
    if (enCours_) return;
    const auto envoi = etat_.envoi(horloge_.maintenant());
    if (const auto* refus = std::get_if<Reception::Refus>(&envoi)) {
        commandesui::avertirErreur(this, refus->message);
        return;
    }
    // The busy state is set before onSubmit_ is called: a callback that answered at once would
    // otherwise have its reset overwritten and leave the form locked.
    enCours_ = true;
    confirmer_->setEnabled(false);
    confirmer_->setText(QStringLiteral("…"));
    QPointer<FormReception> moi(this);
    onSubmit_(std::get<Reception::Envoi>(envoi), [moi](bool ok) {
        if (!moi) return;
        moi->enCours_ = false;
        moi->confirmer_->setEnabled(true);
        moi->confirmer_->setText(moi->libelleConfirmer_);
        if (ok)
            moi->fermer(1);
        else
            commandesui::avertirErreur(moi, Reception::kEchec);
    });
}

// The callbacks keep plain pointers to the database, session and clock, so these three must
// outlive the form and any work still running.
FormReception* ouvrirReceptionCommande(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                                       const Horloge& horloge, const StockAppro& appro, std::function<void()> apres) {
    DatabaseService* pdb = &db;
    const SessionUtilisateur* ps = &session;
    const qint64 approId = appro.id;
    QPointer<QWidget> garde(ecran);
    auto* f = new FormReception(
        ecran, appro, horloge,
        [pdb, ps, ph = &horloge](const QList<qint64>& ids) {
            // The service is created inside the call, so it lives on the worker for the length of
            // this one read.
            return FournisseurService(*pdb, *ps, *ph).getEmballagesReception(ids);
        },
        [pdb, ps, approId, garde, apres](const Reception::Envoi& e, std::function<void(bool)> fin) {
            // The task is tied to the calling screen, not to the form, and the values are copied
            // into it. If the form has gone by the time the write ends, fin finds its own pointer
            // null and does nothing.
            tache::lancer(
                garde.data(),
                [pdb, ps, approId, e] { StockService(*pdb, ps).recevoirAppro(approId, e.moment, e.rendus, e.lignes); },
                [apres, fin](tache::Issue<std::monostate> r) {
                    const bool ok = r.ok();
                    // The caller reloads before fin closes the form, and only after a recorded
                    // reception; a failure goes to fin alone, which shows the message.
                    if (ok && apres) apres();
                    fin(ok);
                });
        });
    f->ouvrir();
    return f;
}
