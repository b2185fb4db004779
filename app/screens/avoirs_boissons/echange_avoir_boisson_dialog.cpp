#include "screens/avoirs_boissons/echange_avoir_boisson_dialog.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/avoirs_boissons/avoirs_boissons_etat.h"
#include "screens/avoirs_boissons/alerte_consignation.h"
#include "services/avoirs_boissons_service.h"
#include "services/caisse_service.h"
#include "services/parametres_service.h"
#include "services/vente_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

struct DonneesEchangeCb {
    QList<StockProduit> produits;
    ConfigCave config;
};

QLabel* texteEchange(const QString& t, QWidget* parent, int taille = 13, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    apparence::texte(l, taille, graisse);
    return l;
}

}  // namespace

void EchangeAvoirBoissonDialog::show(QWidget* contexte, const AvoirBoissonConsignation& consignation,
                                     DatabaseService& db, const SessionUtilisateur& session,
                                     std::function<void(const std::optional<EchangeResultat>&)> fini) {
    const int largeur = responsiveDialogWidth(contexte, 1140);
    auto* d = new DialogueSuperpose(contexte, largeur);
    d->setObjectName(QStringLiteral("dialogEchangeConsignation"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::fleches, QStringLiteral("Échanger — ") + consignation.numero());
    auto etat = std::make_shared<avoirsboissons::EchangeConsignation>(consignation);
    auto produits = std::make_shared<QList<StockProduit>>();
    auto enregistrement = std::make_shared<bool>(false);
    auto resultat = std::make_shared<std::optional<EchangeResultat>>();
    QPointer<DialogueSuperpose> garde(d);

    auto* chargement = texteEchange(QStringLiteral("Chargement…"), d->carte());
    chargement->setAlignment(Qt::AlignCenter);
    d->contenu()->addWidget(chargement);
    auto* corps = new QWidget(d->carte());
    corps->hide();
    d->contenu()->addWidget(corps);
    const bool large = largeur >= 900;
    auto* grille = new QGridLayout(corps);
    grille->setContentsMargins(0, 0, 0, 0);
    auto colonne = [&](int i) {
        auto* zone = miseenpage::zoneDefilante(nullptr, corps, Qt::ScrollBarAsNeeded);
        zone->setMinimumHeight(large ? 460 : 160);
        auto* w = new QWidget(zone);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(4, 4, 4, 4);
        zone->setWidget(w);
        if (large)
            grille->addWidget(zone, 0, i);
        else
            grille->addWidget(zone, i, 0);
        return v;
    };
    QVBoxLayout* donnes = colonne(0);
    QVBoxLayout* recus = colonne(1);
    QVBoxLayout* resume = colonne(2);

    // Given-up drinks.
    donnes->addWidget(texteEchange(QStringLiteral("Produits rendus"), corps, 14, 700));
    donnes->addWidget(
        texteEchange(QStringLiteral("Cochez ce que le client abandonne (quantité modifiable) :"), corps, 12));
    auto* sousTotalRendu = texteEchange(QString(), corps, 13, 700);
    auto* sousTotalRepris = texteEchange(QString(), corps, 13, 700);
    auto* valeurs = texteEchange(QString(), corps, 13);
    auto* differenceTexte = texteEchange(QString(), corps, 14, 700);
    differenceTexte->setObjectName(QStringLiteral("differenceEchange"));
    auto* casTexte = texteEchange(QString(), corps, 13, 600);
    auto* rembourser = new QRadioButton(QStringLiteral("Rembourser maintenant"), corps);
    auto* faireAvoir = new QRadioButton(QStringLiteral("Faire un avoir"), corps);
    rembourser->setChecked(true);
    auto* especesLigne = texteEchange(QString(), corps, 13);
    auto* mobile = new QLineEdit(QStringLiteral("0"), corps);
    mobile->setObjectName(QStringLiteral("mobileEchange"));
    auto* carte = new QLineEdit(QStringLiteral("0"), corps);
    carte->setObjectName(QStringLiteral("carteEchange"));
    auto* mobileLigne = new QWidget(corps);
    auto* carteLigne = new QWidget(corps);
    for (auto [ligne, libelle, champ] : {std::tuple(mobileLigne, QStringLiteral("Mobile"), mobile),
                                         std::tuple(carteLigne, QStringLiteral("Carte"), carte)}) {
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(libelle, ligne), 1);
        champ->setFixedWidth(120);
        champ->setAlignment(Qt::AlignRight);
        h->addWidget(champ);
    }
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), corps);
    annuler->setObjectName(QStringLiteral("annulerEchange"));
    auto* confirmer = new QPushButton(QStringLiteral("Confirmer l'échange"), corps);
    confirmer->setObjectName(QStringLiteral("confirmerEchange"));
    confirmer->setProperty("variante", QStringLiteral("rempli"));

    auto configuration = std::make_shared<ConfigCave>();
    auto majTotaux = [=] {
        const Montant dif = etat->difference();
        sousTotalRendu->setText(QStringLiteral("Sous-total rendu : ") + Formatters::nombreFcfa(etat->valeurDonnee()));
        sousTotalRepris->setText(QStringLiteral("Sous-total repris : ") + Formatters::nombreFcfa(etat->valeurRecue()));
        valeurs->setText(
            QStringLiteral("Valeur rendue : %1\nValeur reprise : %2")
                .arg(Formatters::nombreFcfa(etat->valeurDonnee()), Formatters::nombreFcfa(etat->valeurRecue())));
        differenceTexte->setText(QStringLiteral("Différence : ") + (dif < Montant() ? QStringLiteral("-") : QString()) +
                                 Formatters::nombreFcfa(dif.abs()));
        apparence::ton(differenceTexte, dif > Montant()   ? apparence::Ton::avertissement
                                        : dif < Montant() ? apparence::Ton::succes
                                                          : apparence::Ton::secondaire);
        const bool champs = dif > Montant() || (dif < Montant() && !etat->faireAvoir);
        if (dif > Montant())
            casTexte->setText(QStringLiteral("Le client doit régler un complément de ") + Formatters::nombreFcfa(dif));
        else if (dif < Montant())
            casTexte->setText(QStringLiteral("Le maquis doit ") + Formatters::nombreFcfa(-dif) +
                              QStringLiteral(" au client"));
        else
            casTexte->setText(QStringLiteral("Échange équilibré — aucun règlement nécessaire."));
        rembourser->setVisible(dif < Montant());
        faireAvoir->setVisible(dif < Montant());
        especesLigne->setVisible(champs);
        especesLigne->setText(QStringLiteral("Espèces : ") + Formatters::nombreFcfa(etat->especes()));
        mobileLigne->setVisible(champs && configuration->mobileMoneyActif);
        carteLigne->setVisible(champs && configuration->carteActif);
        confirmer->setEnabled(!*enregistrement && etat->peutConfirmer());
    };

    for (const AvoirBoisson& l : etat->offertes()) {
        auto* rang = new QWidget(corps);
        auto* h = new QHBoxLayout(rang);
        h->setContentsMargins(0, 2, 0, 2);
        auto* coche = new QCheckBox(rang);
        coche->setObjectName(QStringLiteral("cocheRendu"));
        h->addWidget(coche);
        auto* textes = new QVBoxLayout;
        textes->addWidget(texteEchange(l.boissonNom, rang, 13, 600));
        auto* info =
            texteEchange(QStringLiteral("Reste : ") + consignations::texteQuantite(l.quantiteRestante()) +
                             QStringLiteral("  •  P.U. ") + Formatters::nombreFcfa(l.prixUnitaire.value_or(Montant())),
                         rang, 11);
        apparence::ton(info, apparence::Ton::secondaire);
        textes->addWidget(info);
        h->addLayout(textes, 1);
        auto* champ = new QLineEdit(etat->textesDonnes.value(l.id), rang);
        champ->setObjectName(QStringLiteral("quantiteRendue"));
        champ->setFixedWidth(80);
        champ->setAlignment(Qt::AlignCenter);
        champ->setEnabled(false);
        h->addWidget(champ);
        const qint64 id = l.id;
        QObject::connect(coche, &QCheckBox::toggled, champ, [=](bool oui) {
            etat->cocher(id, oui);
            champ->setEnabled(oui);
            if (oui) champ->setText(etat->textesDonnes.value(id));
            majTotaux();
        });
        QObject::connect(champ, &QLineEdit::textEdited, champ, [=](const QString& t) {
            etat->textesDonnes[id] = t;
            majTotaux();
        });
        donnes->addWidget(rang);
    }
    donnes->addWidget(sousTotalRendu);
    donnes->addStretch(1);

    // Taken products.
    auto* teteRecus = new QHBoxLayout;
    teteRecus->addWidget(texteEchange(QStringLiteral("Produits repris"), corps, 14, 700), 1);
    auto* ajouterLigne = new QPushButton(QStringLiteral("Ajouter une ligne"), corps);
    ajouterLigne->setObjectName(QStringLiteral("ajouterLigneReprise"));
    teteRecus->addWidget(ajouterLigne);
    recus->addLayout(teteRecus);
    auto* lignesRecues = new QVBoxLayout;
    recus->addLayout(lignesRecues);
    recus->addWidget(sousTotalRepris);
    recus->addStretch(1);
    auto majRecus = std::make_shared<std::function<void()>>();
    *majRecus = [=] {
        while (QLayoutItem* it = lignesRecues->takeAt(0)) {
            if (it->widget()) it->widget()->deleteLater();
            delete it;
        }
        if (etat->recus.isEmpty()) lignesRecues->addWidget(texteEchange(QStringLiteral("Aucune ligne"), corps, 12));
        for (int i = 0; i < etat->recus.size(); ++i) {
            auto* rang = new QWidget(corps);
            auto* h = new QHBoxLayout(rang);
            h->setContentsMargins(0, 2, 0, 2);
            auto* choix = new QComboBox(rang);
            choix->setObjectName(QStringLiteral("produitRepris"));
            for (const StockProduit& p : *produits) choix->addItem(p.nom, p.id);
            choix->setCurrentIndex(choix->findData(etat->recus[i].produit.id));
            h->addWidget(choix, 1);
            auto* q = new QLineEdit(etat->recus[i].texte, rang);
            q->setObjectName(QStringLiteral("quantiteReprise"));
            q->setFixedWidth(80);
            q->setAlignment(Qt::AlignCenter);
            h->addWidget(q);
            auto* retirer = new QToolButton(rang);
            retirer->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
            h->addWidget(retirer);
            QObject::connect(choix, &QComboBox::currentIndexChanged, rang, [=](int k) {
                if (k >= 0 && k < produits->size() && i < etat->recus.size()) etat->recus[i].produit = produits->at(k);
                majTotaux();
            });
            QObject::connect(q, &QLineEdit::textEdited, rang, [=](const QString& t) {
                if (i < etat->recus.size()) etat->recus[i].texte = t;
                majTotaux();
            });
            QObject::connect(retirer, &QToolButton::clicked, rang, [=] {
                if (i < etat->recus.size()) etat->recus.removeAt(i);
                (*majRecus)();
                majTotaux();
            });
            lignesRecues->addWidget(rang);
        }
    };
    QObject::connect(ajouterLigne, &QPushButton::clicked, d, [=] {
        if (produits->isEmpty()) return;
        etat->recus.append({produits->first(), QString()});
        (*majRecus)();
        majTotaux();
    });

    // Summary and buttons.
    resume->addWidget(texteEchange(QStringLiteral("Totaux & paiement"), corps, 14, 700));
    resume->addWidget(valeurs);
    resume->addWidget(differenceTexte);
    resume->addWidget(casTexte);
    resume->addWidget(rembourser);
    resume->addWidget(faireAvoir);
    resume->addWidget(especesLigne);
    resume->addWidget(mobileLigne);
    resume->addWidget(carteLigne);
    resume->addStretch(1);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(annuler);
    boutons->addWidget(confirmer, 1);
    resume->addLayout(boutons);
    QObject::connect(faireAvoir, &QRadioButton::toggled, d, [=](bool oui) {
        etat->faireAvoir = oui;
        majTotaux();
    });
    for (QLineEdit* champ : {mobile, carte})
        QObject::connect(champ, &QLineEdit::textEdited, d, [=] {
            etat->texteMobile = mobile->text();
            etat->texteCarte = carte->text();
            majTotaux();
        });
    QObject::connect(annuler, &QPushButton::clicked, d, [garde, enregistrement] {
        if (garde && !*enregistrement) garde->fermer();
    });
    QObject::connect(d, &DialogueSuperpose::ferme, d, [resultat, fini] { fini(*resultat); });

    DatabaseService* base = &db;
    const SessionUtilisateur* s = &session;
    QObject::connect(confirmer, &QPushButton::clicked, d, [=] {
        if (*enregistrement) return;
        QuantitesParLigne quantites;
        ReglementEchange reglement;
        bool enAvoir = false;
        switch (etat->valider(quantites, reglement, enAvoir)) {
            case avoirsboissons::EchangeConsignation::Validation::produitsManquants:
                return alerteConsignation(d, QStringLiteral("Produits manquants"),
                                          QStringLiteral("Sélectionnez au moins un produit abandonné et un produit "
                                                         "repris"));
            case avoirsboissons::EchangeConsignation::Validation::montantIncorrect:
                return alerteConsignation(d, QStringLiteral("Montant incorrect"),
                                          QStringLiteral("Le total réglé ne correspond pas au montant dû"));
            case avoirsboissons::EchangeConsignation::Validation::ok:
                break;
        }
        *enregistrement = true;
        confirmer->setText(QStringLiteral("Enregistrement…"));
        majTotaux();
        annuler->setEnabled(false);
        const QList<LigneConsignation> pris = etat->lignesRecuesService();
        const qint64 id = etat->consignation.id;
        auto aRelire = std::make_shared<std::atomic<bool>>(false);
        tache::lancer(
            d,
            [base, s, id, pris, quantites, reglement, enAvoir, aRelire] {
                try {
                    return AvoirsBoissonsService(*base, *s).echangerLignes(id, pris, quantites, reglement, enAvoir);
                } catch (const EchangeARelireException&) {
                    *aRelire = true;
                    throw;
                }
            },
            [=](tache::Issue<std::optional<ResultatEchangeBoisson>> r) {
                *enregistrement = false;
                confirmer->setText(QStringLiteral("Confirmer l'échange"));
                annuler->setEnabled(true);
                majTotaux();
                if (r.ok() && *r) {
                    *resultat = etat->resultat(**r, reglement);
                    if (garde) garde->fermer();
                    return;
                }
                // The consignation moved under another post: the service says what to check again.
                if (r.refus && *aRelire)
                    return alerteConsignation(d, QStringLiteral("Consignation modifiée"), r.erreur);
                // The register lock is a refusal in the service's own words.
                if (r.refus) return alerteConsignation(d, QStringLiteral("Caisse verrouillée"), r.erreur);
                alerteConsignation(d, QStringLiteral("Erreur"), QStringLiteral("Erreur lors de l'échange"));
            });
    });

    d->ouvrir();
    tache::lancer(
        d,
        [base, s] {
            return DonneesEchangeCb{VenteService(*base, *s).getProduits(false), ParametresLecture(*base).getConfig()};
        },
        [=](tache::Issue<DonneesEchangeCb> r) {
            if (r.ok()) {
                *produits = r->produits;
                *configuration = r->config;
            }
            chargement->hide();
            corps->show();
            if (!produits->isEmpty()) etat->recus.append({produits->first(), QString()});
            (*majRecus)();
            majTotaux();
        });
}
