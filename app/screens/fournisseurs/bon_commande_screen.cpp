/*
 * Collects a purchase order, records it and offers its printed form. The tab's widgets write into
 * one draft, etat_, through their signals, and the line rows are rebuilt from that draft when a
 * line is added or removed. On validation the tab hands the draft to the callback it was built
 * with and stays locked until the callback reports back. The screen supplies that callback: it
 * builds a fresh tab from each successful read of suppliers and products, saves the order in a
 * task, reports the outcome to the tab, then opens the print offer.
 */
#include "screens/fournisseurs/bon_commande_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/imprimer_direct.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/fournisseurs/commandes_ui.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/fournisseurs/bon_commande_pdf.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "screens/shared/widgets/barre_titre.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commandesetat;

// --- Entry tab

SaisieCommandeTab::SaisieCommandeTab(QList<Fournisseur> fournisseurs, QList<StockProduit> produits,
                                     const Horloge& horloge, Valider onValider, QWidget* parent)
    : QWidget(parent),
      listeF_(std::move(fournisseurs)),
      horloge_(horloge),
      onValider_(std::move(onValider)),
      etat_(std::move(produits), horloge.aujourdhui()) {
    setObjectName(QStringLiteral("SaisieCommandeTab"));
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* colonne = new QWidget(this);
    colonne->setMaximumWidth(800);
    centre->addWidget(colonne);
    auto* v = new QVBoxLayout(colonne);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);

    // Order header.
    auto* entete = new QFrame(colonne);
    entete->setObjectName(QStringLiteral("panneauCommande"));
    entete->setProperty("role", "carte");
    auto* ve = new QVBoxLayout(entete);
    ve->setContentsMargins(16, 14, 16, 14);
    auto* rang = new QHBoxLayout();
    fournisseurs_ = new QComboBox(entete);
    fournisseurs_->setObjectName(QStringLiteral("fournisseur"));
    // The prompt is item 0 and carries no data, so picking it yields an invalid QVariant and the
    // handler below clears the supplier.
    fournisseurs_->addItem(QStringLiteral("Sélectionner un fournisseur..."));
    for (const Fournisseur& f : listeF_) fournisseurs_->addItem(f.nom, f.id);
    fournisseurs_->setMinimumContentsLength(12);
    fournisseurs_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Connected after the filling on purpose: the first addItem moves the index from -1 to 0, and
    // the handler would then reach valider_, which is not created until further down.
    connect(fournisseurs_, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QVariant id = fournisseurs_->itemData(i);
        etat_.fournisseurId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        rafraichirBouton();
    });
    rang->addWidget(miseenpage::avecLibelle(QStringLiteral("Fournisseur"), fournisseurs_, entete), 3);
    auto* date = new ChampDate(QStringLiteral("Date de commande"), etat_.dateCommande, entete);
    date->setObjectName(QStringLiteral("dateCommande"));
    // 31 536 000 seconds are 365 days of 86 400 seconds, so the last day given to the field is
    // today plus 365 days.
    date->definirDernierJour(horloge_.maintenant().addSecs(31536000).date());
    connect(date, &ChampDate::choisie, this, [this](const QDate& j) { etat_.dateCommande = j; });
    // Held as a plain QWidget but cast back with static_cast in choisirDate and _valider, so
    // nothing other than a ChampDate may be stored here.
    champDate_ = date;
    rang->addWidget(date, 2);
    ve->addLayout(rang);
    notes_ = new QLineEdit(entete);
    notes_->setObjectName(QStringLiteral("notes"));
    connect(notes_, &QLineEdit::textChanged, this, [this](const QString& t) { etat_.notes = t; });
    ve->addWidget(miseenpage::avecLibelle(QStringLiteral("Notes / Observations (optionnel)"), notes_, entete));
    v->addWidget(entete);

    // Lines.
    auto* panneau = new QFrame(colonne);
    panneau->setObjectName(QStringLiteral("panneauLignes"));
    panneau->setProperty("role", "carte");
    auto* vl = new QVBoxLayout(panneau);
    vl->setContentsMargins(16, 14, 16, 14);
    auto* titreRang = new QHBoxLayout();
    auto* titre = new QLabel(QStringLiteral("Articles de la commande"), panneau);
    apparence::texte(titre, 15, 700);
    titreRang->addWidget(titre, 1);
    auto* ajouter = new QPushButton(QStringLiteral("Ajouter une ligne"), panneau);
    ajouter->setObjectName(QStringLiteral("ajouterLigne"));
    ajouter->setProperty("variante", "contour");
    ajouter->setIcon(icones::icone(icones::plus, [] { return AppTheme::courant().texte; }));
    connect(ajouter, &QPushButton::clicked, this, &SaisieCommandeTab::_ajouterLigne);
    titreRang->addWidget(ajouter);
    vl->addLayout(titreRang);
    // The scroll area is made without content because the container wants the area as its parent;
    // setWidget joins the two below.
    auto* zone = miseenpage::zoneDefilante(nullptr, panneau, Qt::ScrollBarAsNeeded);
    conteneurLignes_ = new QWidget(zone);
    lignes_ = new QVBoxLayout(conteneurLignes_);
    lignes_->setContentsMargins(0, 0, 0, 0);
    lignes_->setSpacing(8);
    zone->setWidget(conteneurLignes_);
    vl->addWidget(zone, 1);
    auto* bas = new QHBoxLayout();
    bas->addStretch(1);
    valider_ = new QPushButton(QStringLiteral("Valider la commande"), panneau);
    valider_->setObjectName(QStringLiteral("validerCommande"));
    valider_->setProperty("variante", "rempli");
    valider_->setIcon(icones::icone(icones::coche, RoleCouleur::surAccent));
    connect(valider_, &QPushButton::clicked, this, &SaisieCommandeTab::_valider);
    bas->addWidget(valider_);
    vl->addLayout(bas);
    v->addWidget(panneau, 1);
    // Both calls come last: the first needs lignes_ and conteneurLignes_, the second needs
    // valider_.
    redessinerLignes();
    rafraichirBouton();
}

// QList::value gives a null pointer for an index out of range, so callers asking for a line that
// does not exist get null rather than a crash here. The index is the position of the line in
// etat_.lignes().
QLineEdit* SaisieCommandeTab::champQuantite(int index) const { return champsQte_.value(index); }
QComboBox* SaisieCommandeTab::listeProduit(int index) const { return champsProduit_.value(index); }

// Moving the combo runs its handler, which updates etat_. No id goes back to the prompt at index
// 0; an id missing from the list makes findData return -1, which shows no item and also clears the
// supplier.
void SaisieCommandeTab::choisirFournisseur(std::optional<qint64> id) {
    fournisseurs_->setCurrentIndex(id ? fournisseurs_->findData(*id) : 0);
}

void SaisieCommandeTab::choisirDate(const QDate& jour) {
    static_cast<ChampDate*>(champDate_)->definirDate(jour);
    // Written here as well, so the draft does not depend on the field emitting choisie for a date
    // set by code.
    etat_.dateCommande = jour;
}

void SaisieCommandeTab::_ajouterLigne() {
    // Without products a row would have nothing to choose from, so the click has no effect.
    if (etat_.produits().isEmpty()) return;
    etat_.ajouterLigne();
    redessinerLignes();
}

void SaisieCommandeTab::_supprimerLigne(int index) {
    etat_.supprimerLigne(index);
    redessinerLignes();
}

// Rebuilds the rows from etat_.lignes(). The row handlers capture their index, so a change in the
// number or order of lines must be followed by this call, or a field would write into a
// neighbour's line.
void SaisieCommandeTab::redessinerLignes() {
    while (QLayoutItem* it = lignes_->takeAt(0)) {
        // deleteLater rather than delete: a removal starts in the clicked signal of a button
        // inside one of these rows, and that button must survive until its signal returns. The
        // layout item itself belongs to us once taken.
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    // These lists point into the rows just discarded. They are refilled in line order, which keeps
    // position i equal to line i.
    champsQte_.clear();
    champsProduit_.clear();
    const auto& lignes = etat_.lignes();
    for (int i = 0; i < lignes.size(); ++i) {
        auto* rang = new QFrame(conteneurLignes_);
        rang->setObjectName(QStringLiteral("ligneSaisie"));
        auto* h = new QHBoxLayout(rang);
        h->setContentsMargins(0, 0, 0, 0);
        auto* produit = new QComboBox(rang);
        produit->setObjectName(QStringLiteral("produit"));
        produit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        produit->setMinimumContentsLength(10);
        for (const StockProduit& p : etat_.produits()) produit->addItem(p.nom, p.id);
        // Filled and positioned before the connection below, so showing the stored product does
        // not write it back. A product no longer in the list gives index -1 and a blank combo.
        produit->setCurrentIndex(produit->findData(lignes[i].produitId));
        h->addWidget(miseenpage::avecLibelle(QStringLiteral("Produit"), produit, rang), 1);
        auto* qte = new QLineEdit(rang);
        qte->setObjectName(QStringLiteral("quantite"));
        qte->setFixedWidth(100);
        qte->setAlignment(Qt::AlignCenter);
        qte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A line with no quantity yet leaves the field empty instead of showing a zero to erase.
        if (lignes[i].quantite > Quantite()) qte->setText(texteDecimal(lignes[i].quantite));
        QWidget* champQte = miseenpage::avecLibelle(QString(), qte, rang);
        // avecLibelle builds the caption itself, so it is fetched back here to be renamed when the
        // product changes. This relies on a QLabel being created even for an empty caption.
        auto* legende = champQte->findChild<QLabel*>();
        legende->setObjectName(QStringLiteral("legendeQuantite"));
        h->addWidget(champQte);
        // The line counts crates of the product, or units: its caption and its units say which.
        auto* unites = new QLabel(rang);
        unites->setObjectName(QStringLiteral("unitesLigne"));
        unites->setMinimumWidth(150);
        apparence::texte(unites, 12);
        apparence::ton(unites, apparence::Ton::secondaire);
        h->addWidget(unites, 0, Qt::AlignBottom);
        // Refreshes the caption and the units from the draft as it stands when called. A product
        // that is not found leaves parCasier at its default value.
        const auto decrire = [this, i, legende, unites] {
            // A row awaiting its deletion may hold an index past the end: with three lines,
            // removing one leaves size 2, and the old third row still carries index 2.
            if (i >= etat_.lignes().size()) return;
            Quantite parCasier;
            for (const StockProduit& p : etat_.produits())
                if (p.id == etat_.lignes()[i].produitId) parCasier = p.qteParCasier;
            legende->setText(conditionnement::libelleQuantite(parCasier));
            unites->setText(conditionnement::equivalence(etat_.lignes()[i].quantite, parCasier));
        };
        decrire();
        // The draft changes first and decrire() reads it afterwards; the other way round would
        // describe the previous product.
        connect(produit, &QComboBox::currentIndexChanged, this, [this, i, produit, decrire](int k) {
            etat_.definirProduit(i, produit->itemData(k).toLongLong());
            decrire();
        });
        connect(qte, &QLineEdit::textChanged, this, [this, i, decrire](const QString& t) {
            etat_.definirQuantite(i, t);
            decrire();
        });
        auto* sup = new QToolButton(rang);
        sup->setObjectName(QStringLiteral("supprimerLigne"));
        sup->setProperty("variante", "icone");
        sup->setToolTip(QStringLiteral("Supprimer"));
        sup->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
        connect(sup, &QToolButton::clicked, this, [this, i] { _supprimerLigne(i); });
        h->addWidget(sup, 0, Qt::AlignBottom);
        lignes_->addWidget(rang);
        champsQte_.append(qte);
        champsProduit_.append(produit);
    }
    // Keeps the rows at the top when they do not fill the area. It has no widget, which is why the
    // clearing loop tests widget().
    lignes_->addStretch(1);
}

// Run on a supplier change and around a recording, not when a line is edited. An order without
// usable lines is therefore met in _valider, with a warning.
void SaisieCommandeTab::rafraichirBouton() { valider_->setEnabled(etat_.peutValider() && !enregistrement_); }

void SaisieCommandeTab::_valider() {
    // _valider is public and can be called without the button, so the conditions are tested again
    // here. The supplier test also covers the dereference of fournisseurId below.
    if (!etat_.fournisseurId || enregistrement_) return;
    const QList<LigneCommande> lignes = etat_.lignesAEnvoyer();
    if (lignes.isEmpty()) {
        BarreMessage::avertissement(this, SaisieCommande::kAucuneLigne);
        return;
    }
    // Raised before onValider_ runs, because the callback may come back at once, as
    // _passerCommande does without a database. Raised afterwards, it would stay up and lock the
    // tab.
    enregistrement_ = true;
    rafraichirBouton();
    // A reload can replace this tab while the order is being recorded; the QPointer then reads
    // null and the answer is dropped.
    QPointer<SaisieCommandeTab> moi(this);
    onValider_(*etat_.fournisseurId, etat_.dateTexte(), etat_.notesTexte(), lignes,
               [moi](std::optional<QString> erreur) {
                   if (!moi) return;
                   // Lowered for both outcomes. A failure leaves the draft and the fields as they
                   // are, so the user can try again.
                   moi->enregistrement_ = false;
                   if (erreur) {
                       BarreMessage::erreur(moi, QStringLiteral("Erreur : ") + *erreur);
                   } else {
                       // The draft is reset first, then the widgets are brought in line with it:
                       // the date field below reads the new etat_.dateCommande.
                       moi->etat_.reinitialiser(moi->horloge_.aujourdhui());
                       // The draft's notes are already reset, so clearing the field need not send
                       // textChanged back into it.
                       const QSignalBlocker b(moi->notes_);
                       moi->notes_->clear();
                       // Not blocked: the combo's handler has to run so that fournisseurId ends up
                       // empty like the shown prompt.
                       moi->fournisseurs_->setCurrentIndex(0);
                       static_cast<ChampDate*>(moi->champDate_)->definirDate(moi->etat_.dateCommande);
                       moi->redessinerLignes();
                       BarreMessage::succes(moi, QStringLiteral("Commande enregistrée avec succès"));
                   }
                   moi->rafraichirBouton();
               });
}

// --- Screen

namespace {

struct ChargementBonCommande {
    QList<Fournisseur> fournisseurs;
    QList<StockProduit> produits;
};

// The recorded order as read back from the database. It stays empty when the new id is not in the
// list; the order still counts as recorded, but no printing is offered.
struct CommandeRelue {
    std::optional<StockAppro> appro;
};

}  // namespace

BonCommandeScreen::BonCommandeScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                                     QWidget* parent)
    : QWidget(parent), db_(db), session_(session), horloge_(horloge) {
    setObjectName(QStringLiteral("BonCommandeScreen"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitreActualiser(
        this, icones::pressePapiersBc, QStringLiteral("Faire un bon de commande"), [this] { _charger(); },
        QStringLiteral("barreTitreCommandes"), QStringLiteral("titreCommandes")));
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les fournisseurs et les produits"),
                                            [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    corps_ = new QStackedWidget(this);
    // The waiting page must stay at index 0, where _charger looks for it; tabs are appended after
    // it.
    corps_->addWidget(pageAttente(corps_, QStringLiteral("attenteCommandes")));
    v->addWidget(corps_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
    // Last, because it uses corps_, and its answer uses echec_.
    _charger();
}

// Shows the waiting page, reads, then swaps in a new tab. With no database or session it stops at
// the waiting page and chargement_ stays true. chargementsTermines_ counts ended loads, failed
// ones included.
void BonCommandeScreen::_charger() {
    chargement_ = true;
    corps_->setCurrentIndex(0);
    // Undoes the hide() of an earlier load that failed before there was a tab to show.
    corps_->show();
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // horloge_ is a reference, so this is the address of the clock itself. The work lambda thus
    // captures nothing of the screen.
    const Horloge* h = &horloge_;
    tache::lancer(
        this,
        [db, session, h] {
            ChargementBonCommande c;
            c.fournisseurs = FournisseurService(*db, *session, *h).getData().fournisseurs;
            // No stock data leaves the product list empty without failing the load; the tab then
            // opens but refuses to add lines.
            if (const auto d = StockService(*db, session).getData()) c.produits = d->produits;
            return c;
        },
        [this](tache::Issue<ChargementBonCommande> r) {
            // A failed read keeps the entry shown, with what was typed, and says so above it; never
            // read, no empty form under the sentence.
            if (!echec_->lu(r)) {
                chargement_ = false;
                if (onglet_)
                    corps_->setCurrentWidget(onglet_);
                else
                    corps_->hide();
                ++chargementsTermines_;
                return;
            }
            fournisseurs_ = r->fournisseurs;
            produits_ = r->produits;
            // A reload starts the entry afresh.
            if (onglet_) onglet_->deleteLater();
            onglet_ = new SaisieCommandeTab(
                fournisseurs_, produits_, horloge_,
                [this](qint64 f, const QString& date, const QString& notes, const QList<LigneCommande>& lignes,
                       std::function<void(std::optional<QString>)> fin) {
                    _passerCommande(f, date, notes, lignes, std::move(fin));
                },
                corps_);
            // The tab is a child of corps_, so its callback, which captures this, cannot outlive
            // the screen.
            corps_->addWidget(onglet_);
            corps_->setCurrentWidget(onglet_);
            chargement_ = false;
            ++chargementsTermines_;
        });
}

void BonCommandeScreen::_passerCommande(qint64 fournisseurId, const QString& date, const QString& notes,
                                        const QList<LigneCommande>& lignes,
                                        std::function<void(std::optional<QString>)> fin) {
    Q_UNUSED(date);  // an order is dated by its recording
    if (!db_ || !session_) return fin(QStringLiteral("La commande n'a pas été enregistrée."));
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const Horloge* h = &horloge_;
    tache::lancer(
        this,
        [db, session, h, fournisseurId, lignes, notes]() -> CommandeRelue {
            // saveAppro returns just the id, while the document needs the whole order, so the
            // orders are read again and searched for that id.
            const qint64 id = StockService(*db, session).saveAppro(fournisseurId, lignes, notes);
            CommandeRelue c;
            for (const StockAppro& a : FournisseurService(*db, *session, *h).getData().appros)
                if (a.id == id) c.appro = a;
            return c;
        },
        [this, fin](tache::Issue<CommandeRelue> r) {
            if (!r.ok()) return fin(tache::texteEchec(r, QStringLiteral("La commande n'a pas été enregistrée.")));
            // The tab is told first, so it is reset and unlocked before the print offer opens over
            // it.
            fin(std::nullopt);
            if (r->appro) offrirImpression(*r->appro);
        });
}

void boncommande::offreImpression(QWidget* ecran, const QString& numero, std::function<void(bool apercu)> suite) {
    auto* d = new DialogueSuperpose(ecran, responsiveDialogWidth(ecran, 440));
    d->setObjectName(QStringLiteral("offreImpressionBC"));
    d->definirTitre(icones::imprimante, QStringLiteral("Bon de commande ") + numero);
    auto* l = new QLabel(QStringLiteral("La commande a été enregistrée. Voulez-vous imprimer le bon de commande ?"),
                         d->carte());
    l->setObjectName(QStringLiteral("texteChoix"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    // The position in this list is the result the dialogue closes with: 0 ignores, 1 previews, 2
    // prints. Reordering the buttons means changing the test on r below.
    const QList<std::pair<QString, const char*>> boutons{{QStringLiteral("Ignorer"), "ignorer"},
                                                         {QStringLiteral("Aperçu"), "apercu"},
                                                         {QStringLiteral("Imprimer"), "imprimer"}};
    for (int i = 0; i < boutons.size(); ++i) {
        auto* b = new QPushButton(boutons[i].first, d->carte());
        b->setObjectName(QString::fromLatin1(boutons[i].second));
        b->setProperty("variante", i == 0 ? "texte" : (i == 2 ? "rempli" : "contour"));
        QObject::connect(b, &QPushButton::clicked, d, [d, i] { d->fermer(i); });
        d->ajouterAction(b);
    }
    QObject::connect(d, &DialogueSuperpose::ferme, ecran, [suite](int r) {
        // Closing with 1 calls suite(true), with 2 suite(false); another result, such as 0, calls
        // nothing.
        if (r == 1 || r == 2) suite(r == 1);
    });
    d->ouvrir();
}

void BonCommandeScreen::offrirImpression(const StockAppro& appro) {
    QPointer<BonCommandeScreen> moi(this);
    boncommande::offreImpression(this, numeroBC(appro.id), [moi, appro](bool apercu) {
        if (moi) moi->imprimer(appro, apercu);
    });
}

// Reads the settings at the time of the request, so the document carries the current ones, then
// either opens the preview or prints directly. A failed read stops with a message.
void BonCommandeScreen::imprimer(const StockAppro& appro, bool apercu) {
    if (!db_) return;
    DatabaseService* db = db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this, appro, apercu](tache::Issue<ConfigCave> r) {
            if (!r.ok()) {
                BarreMessage::echec(this, r, textesechec::kReglagesImpression);
                return;
            }
            // Copied because the generators below keep it by value and may run after this handler
            // has returned.
            const ConfigCave config = *r;
            const QString numero = numeroBC(appro.id);
            if (apercu) {
                ouvrirApercuPdf(
                    this, [appro, config] { return BonCommandePdf::generer(appro, config); },
                    numero + QStringLiteral(".pdf"), QStringLiteral("Bon de commande ") + numero);
            } else {
                QPointer<BonCommandeScreen> moi(this);
                imprimerDirect(
                    this, numero,
                    [appro, config](const pdf::FormatPage&) { return BonCommandePdf::generer(appro, config); }, {},
                    [moi](const ResultatImpressionDirecte& res) {
                        // An empty erreur means there is nothing to report, and the screen may
                        // have closed during the printing.
                        if (moi && !res.erreur.isEmpty()) BarreMessage::erreur(moi, res.erreur);
                    });
            }
        });
}
