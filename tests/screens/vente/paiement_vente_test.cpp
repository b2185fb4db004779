// The payment fields: the keypad and money buttons on a field's text, the typed-edit filter, the
// readers and the recalculations, and the checks of the cashing in their order, with their texts.
#include "etat_vente_fixture.h"

#include "core/utils/formatters.h"
#include "models/vente.h"
#include "screens/shared/formats_vente.h"

#include <QCoreApplication>

#include <ostream>

using namespace venteetat;

namespace {

const QChar kEtroite(0x202F);
// Lets the case tables be typed with plain spaces while the fields group their thousands with
// U+202F. It changes every space, so it suits figures and not sentences.
QString g(const char* t) { return QString::fromUtf8(t).replace(u' ', kEtroite); }

struct CasTouche {
    const char* nom;
    const char* avant;
    std::vector<const char*> touches;  // "⌫" erases, "+N" is a banknote or coin of N
    const char* apres;
};

// No till state is needed: the functions tested take a text and return the new one.
class ClavierPaiement : public ::testing::TestWithParam<CasTouche> {};

TEST_P(ClavierPaiement, DonneLeTexteAttendu) {
    const CasTouche& c = GetParam();
    // The result of each key is the input of the next, as in a field being typed into. The
    // starting text and the expected one both pass through g(), so their grouping matches the
    // field's.
    QString t = g(c.avant);
    for (const char* k : c.touches) {
        const QString touche = QString::fromUtf8(k);
        if (touche == u"⌫")
            t = paiement::effacerDernierChiffre(t);
        else if (touche.startsWith(u'+'))
            t = paiement::ajouterBillet(t, touche.mid(1).toLongLong());
        else
            t = paiement::taperChiffre(t, touche);
    }
    EXPECT_EQ(t, g(c.apres));
}

// An empty field and "0" behave alike: "000" on nothing stays "0", and 7 on "0" gives "7" without
// a leading zero. Erasing removes a digit and regroups the rest, so "12 500" becomes "1 250" and a
// lone digit becomes "0", not an empty text. Banknotes add up instead of being appended: four
// times 25 makes 100. In the last case the 9 would make 9223372036854775809, two more than a
// signed 64-bit integer holds, and the field falls back to "0".
INSTANTIATE_TEST_SUITE_P(Touches, ClavierPaiement,
                         ::testing::Values(CasTouche{"zero_sur_vide", "", {"0"}, "0"},
                                           CasTouche{"mille_sur_vide", "", {"000"}, "0"},
                                           CasTouche{"cinq_puis_mille", "", {"5", "000"}, "5 000"},
                                           CasTouche{"zero_compte_comme_vide", "0", {"7"}, "7"},
                                           CasTouche{"efface_un_chiffre_seul", "5", {"⌫"}, "0"},
                                           CasTouche{"efface_le_dernier", "12 500", {"⌫"}, "1 250"},
                                           CasTouche{"piece_quatre_fois", "", {"+25", "+25", "+25", "+25"}, "100"},
                                           CasTouche{"billet_sur_vide", "", {"+10000"}, "10 000"},
                                           CasTouche{"billet_ajoute", "8 500", {"+1000"}, "9 500"},
                                           CasTouche{"hors_64_bits_donne_zero", "922337203685477580", {"9"}, "0"}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasFiltre {
    const char* nom;
    const char* saisie;
    // Not the same as an empty text: "abc" is accepted and shows an empty field, while
    // std::nullopt means that the edit itself is turned down.
    std::optional<const char*> montre;  // nothing: the edit is refused
};

class FiltrePaiement : public ::testing::TestWithParam<CasFiltre> {};

TEST_P(FiltrePaiement, MontreOuRefuse) {
    const auto r = paiement::filtrerSaisie(QString::fromUtf8(GetParam().saisie));
    if (!GetParam().montre) {
        EXPECT_FALSE(r.has_value());
        return;
    }
    // The value is dereferenced on the next line, so the test must stop here when there is none.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, g(*GetParam().montre));
}

INSTANTIATE_TEST_SUITE_P(Saisies, FiltrePaiement,
                         ::testing::Values(CasFiltre{"lettres", "abc", ""},
                                           CasFiltre{"colle_avec_devise", "12 500 FCFA", "12 500"},
                                           CasFiltre{"espace_insecable", "3\u00a0000", "3 000"},
                                           CasFiltre{"trop_long", "99999999999999999999", std::nullopt}),
                         [](const auto& i) { return std::string(i.param.nom); });

class PaiementEtat : public EtatVente {
protected:
    // Takes multiples of 500 only: the division is an integer one, so 1 250 would make two bottles
    // and a basket of 1 000.
    void panierDe(qint64 montant) {
        // Castel at 500: montant / 500 bottles.
        ajouter(1, QString::number(montant / 500));
    }
    // Filled together by ecouter(), so the same index in both lists is the text and the title of
    // one warning.
    QStringList avertissements;
    QStringList titres;
    // To be called once, before the action under test: warnings sent earlier are lost, and a
    // second call would record each one twice. The state serves as the connection's context, so
    // the connection ends with it.
    void ecouter() {
        QObject::connect(etat.get(), &VenteEtat::avertissement, etat.get(),
                         [this](const QString& t, const QString& ti) {
                             avertissements << t;
                             titres << ti;
                         });
    }
};

struct CasArrondi {
    const char* nom;
    const char* type;    // the label's kind: "poids" (grams) or "montant" (francs)
    qint64 valeur;       // what the label carries, on a product sold at 333 the kilo
    const char* remise;  // typed into the discount in FCFA
    qint64 du;           // the whole figure shown, checked and paid
};
void PrintTo(const CasArrondi& c, std::ostream* os) { *os << c.nom; }

// The fixture brings panierDe, ecouter and the two lists; the case comes in beside it through
// WithParamInterface.
class ArrondiDuTotal : public PaiementEtat, public ::testing::WithParamInterface<CasArrondi> {};

// A weighed or amount label leaves hundredths in the basket: the amount shown is what the checks ask
// for, so paying it goes through to the recording and one franc less is refused with that same figure.
TEST_P(ArrondiDuTotal, LeMontantAfficheSuffit) {
    const CasArrondi& c = GetParam();
    ecouter();
    etat->_donnees()._remiseActivee = true;
    // Decides how valeur is read: 1250 is 1 250 grams under "poids", whereas 1500 is a price of 1
    // 500 francs under "montant". It therefore has to be set before the label is added.
    etat->_donnees()._configImprimante.etiquettePeseeType = QString::fromUtf8(c.type);
    // An ASSERT: if the label were refused the basket would be empty, and the checks on the amount
    // below would say nothing about rounding.
    ASSERT_TRUE(etat->_ajouterEtiquettePesee(
        produit({8, QStringLiteral("Soya"), 333, 100, 0, {}, false, true, QStringLiteral("00333")}), c.valeur));
    etat->saisirRemiseFcfa(QString::fromUtf8(c.remise));
    EXPECT_EQ(etat->_netARegler(), m(c.du));
    // The state's own net must equal the due computed from the lines and the discount, so that the
    // figure shown can't drift from the calculation by a rounding done elsewhere.
    EXPECT_EQ(etat->_netARegler(), vente::calculerMontants(panier().lignes(), etat->_remiseMontant(), {}).du);

    // One franc short of the rounded figure. The refusal must quote that rounded figure, since it
    // tells the cashier what to type.
    etat->_paiement().definir(SaisiePaiement::Champ::recu, QString::number(c.du - 1));
    etat->encaisser({}, {});
    // The outcome may arrive through a background task and then the event loop, so both are
    // drained before the lists are read. Without this the second cashing below, which gets as far
    // as the recording, could be checked before its warning has come.
    tache::attendreFin();
    QCoreApplication::processEvents();
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_EQ(avertissements[0], QStringLiteral("Montant insuffisant. Saisissez un montant ≥ au total (") +
                                     texteMontant(m(c.du), StyleMontant::ecran) +
                                     QStringLiteral(") ou passez en mode Crédit."));

    // Paid as shown, the checks pass; without a server the recording itself then fails.
    etat->_paiement().definir(SaisiePaiement::Champ::recu, QString::number(c.du));
    etat->encaisser({}, {});
    tache::attendreFin();
    QCoreApplication::processEvents();
    // The list isn't emptied between the two attempts: the first refusal is still at index 0 and
    // the new warning is at index 1. Its title tells the failed recording ("Erreur") from a failed
    // check.
    ASSERT_EQ(avertissements.size(), 2);
    EXPECT_EQ(titres[1], QStringLiteral("Erreur")) << avertissements[1].toStdString();
}

// At 333 the kilo, 1 250 g come to 416.25 and are due as 416; 1 500 g come to 499.5 and round up
// to 500. With a discount of 10 the rounding comes after the subtraction: 416.25 - 10 = 406.25,
// due as 406.
INSTANTIATE_TEST_SUITE_P(Cas, ArrondiDuTotal,
                         ::testing::Values(CasArrondi{"etiquette_montant_1500", "montant", 1500, "", 1500},
                                           CasArrondi{"pesee_1250_g", "poids", 1250, "", 416},
                                           CasArrondi{"pesee_demi_franc_vers_le_haut", "poids", 1500, "", 500},
                                           CasArrondi{"pesee_avec_remise", "poids", 1250, "10", 406},
                                           CasArrondi{"etiquette_avec_remise_a_centimes", "montant", 1500, "0,5",
                                                      1500}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(PaiementEtat, BilletSurNetDe8500RendLaMonnaieMoinsLeMontantGarde) {
    // Seventeen bottles at 500.
    panierDe(8500);
    etat->_paiement().definir(SaisiePaiement::Champ::recu,
                              paiement::ajouterBillet(etat->paiement().texte(SaisiePaiement::Champ::recu), 10000));
    // Setting a field doesn't move the others; this call recomputes the cash part. With nothing by
    // mobile or card, the whole 10 000 received counts as cash.
    etat->recalculerEspeces();
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::especes), g("10 000"));
    // 10 000 - 8 500 = 1 500 owed to the customer. Once 1 000 is kept, the change given back falls
    // to 500, while what is owed is the figure before anything is kept.
    EXPECT_EQ(etat->_vousLuiDevez(), m(1500));
    // Two different spaces are expected: U+202F inside the number and U+00A0 before the currency.
    EXPECT_EQ(texteMontant(etat->_montantRendu(), StyleMontant::ecran),
              g("1 500") + QChar(0xA0) + QStringLiteral("FCFA"));
    etat->_paiement().definir(SaisiePaiement::Champ::garde, g("1 000"));
    EXPECT_EQ(etat->_montantRendu(), m(500));
}

// Cash is what remains of the amount received: 10 000 - 4 000 = 6 000. With 7 000 more by card the
// remainder would be -1 000, and the field stops at 0.
TEST_F(PaiementEtat, LesPartsSeDeplacent) {
    panierDe(10000);
    etat->_paiement().definir(SaisiePaiement::Champ::recu, g("10 000"));
    etat->_paiement().definir(SaisiePaiement::Champ::mobile, g("4 000"));
    etat->recalculerEspeces();
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::especes), g("6 000"));
    etat->_paiement().definir(SaisiePaiement::Champ::carte, g("7 000"));
    etat->recalculerEspeces();
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::especes), QStringLiteral("0"));

    // The same split taken from the other side: mobile and card are cleared, cash is typed, and
    // recalculerMobile() finds 10 000 - 6 000 = 4 000.
    etat->_paiement().definir(SaisiePaiement::Champ::mobile, QStringLiteral("0"));
    etat->_paiement().definir(SaisiePaiement::Champ::carte, QStringLiteral("0"));
    etat->_paiement().definir(SaisiePaiement::Champ::especes, g("6 000"));
    etat->_donnees()._mobileMoneyActif = false;  // the row hidden changes nothing
    etat->recalculerMobile();
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::mobile), g("4 000"));
}

TEST_F(PaiementEtat, AnnulerRetireLeClientEtRemetOrdinaire) {
    panierDe(1000);
    etat->_paiement().definir(SaisiePaiement::Champ::recu, g("5 000"));
    // Mode and name are moved away from their starting values first, so that finding "cash" and
    // "Ordinaire" again shows that the call restored them.
    etat->_paiement().definirMode(QStringLiteral("credit"));
    etat->_client().definirNom(QStringLiteral("Awa"));
    etat->reinitialiserPaiement();
    EXPECT_TRUE(etat->paiement().texte(SaisiePaiement::Champ::recu).isEmpty());
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("cash"));
    EXPECT_EQ(etat->client().nom(), QStringLiteral("Ordinaire"));
    // Cancelling the payment leaves the basket's line in place.
    EXPECT_EQ(panier().taille(), 1);
}

struct CasControle {
    const char* nom;
    // When false, a sale needs a chosen client, and that is checked before the basket is looked
    // at.
    bool standard;
    bool avecClient;
    qint64 panier;  // 0: empty basket
    const char* mode;
    // Typed with plain spaces, like the three amounts after it; the test passes them through g().
    const char* recu;
    const char* mobile;
    const char* carte;
    const char* garde;
    const char* nomClient;
    // '~' stands for the space inside a number and '^' for the one before the currency. The
    // sentence can't go through g(), which would also change the spaces between its words.
    const char* texte;
    const char* titre;
};

class ControlesEncaissement : public PaiementEtat, public ::testing::WithParamInterface<CasControle> {};

// Every case stops before anything is recorded (the state has no database here: a case that went
// through would end as "Erreur lors de l'enregistrement").
TEST_P(ControlesEncaissement, RefuseAvecLeBonTexte) {
    const CasControle& c = GetParam();
    ecouter();
    etat->_donnees()._modeStandard = c.standard;
    if (c.avecClient) {
        Client cl;
        cl.id = 9;
        cl.nom = QStringLiteral("Kouassi");
        etat->_client()._definirChoisi(cl);
    }
    if (c.panier > 0) panierDe(c.panier);
    etat->_paiement().definirMode(QString::fromUtf8(c.mode));
    etat->_paiement().definir(SaisiePaiement::Champ::recu, g(c.recu));
    etat->_paiement().definir(SaisiePaiement::Champ::mobile, g(c.mobile));
    etat->_paiement().definir(SaisiePaiement::Champ::carte, g(c.carte));
    etat->_paiement().definir(SaisiePaiement::Champ::garde, g(c.garde));
    etat->_client().definirNom(QString::fromUtf8(c.nomClient));
    // The two callbacks tell the endings apart: after a refusal the second must still have run, so
    // that the caller isn't left waiting, and the first must not.
    bool ferme = false, fini = false;
    etat->encaisser([&] { ferme = true; }, [&] { fini = true; });
    tache::attendreFin();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fini);
    EXPECT_FALSE(ferme);
    // Exactly one warning: the checks stop at the first failure instead of piling up messages.
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_EQ(avertissements[0], QString::fromUtf8(c.texte).replace(u'~', kEtroite).replace(u'^', QChar(0xA0)));
    EXPECT_EQ(titres[0], QString::fromUtf8(c.titre));
    // A refused cashing leaves the basket as it was, ready for another attempt.
    EXPECT_EQ(panier().taille(), c.panier > 0 ? 1 : 0);
}

// The first case fails two checks at once, no client and an empty basket, and its text shows that
// the client comes first. The others sit close to their limits: an advance equal to the net is
// already too much, 6 000 + 4 001 passes the 10 000 received by one franc, and 2 000 kept exceeds
// the 1 500 left over from 8 500. " ORDINAIRE " is refused in spite of its capitals and spaces.
// The last case, with 6 000 + 4 000 exactly, passes and stops at the recording.
INSTANTIATE_TEST_SUITE_P(
    Ordre, ControlesEncaissement,
    ::testing::Values(
        CasControle{"compte_sans_client_avant_panier_vide", false, false, 0, "cash", "", "0", "0", "0", "Ordinaire",
                    "Veuillez sélectionner un client", "Client requis"},
        CasControle{"panier_vide", true, false, 0, "cash", "", "0", "0", "0", "Ordinaire",
                    "Aucun produit dans le panier", "Panier vide"},
        CasControle{"cash_9999_pour_10000", true, false, 10000, "cash", "9 999", "0", "0", "0", "Ordinaire",
                    "Montant insuffisant. Saisissez un montant ≥ au total (10~000^FCFA) ou passez en mode Crédit.",
                    "Montant incorrect"},
        CasControle{
            "credit_avance_egale_au_net", true, false, 10000, "credit", "10 000", "0", "0", "0", "Awa",
            "En mode Crédit, l'avance doit être inférieure au total. Pour un paiement complet, utilisez le mode "
            "Cash.",
            "Montant incorrect"},
        CasControle{"mobile_et_carte_au_dela_du_recu", true, false, 10000, "cash", "10 000", "6 000", "4 001", "0",
                    "Ordinaire", "La répartition Mobile + Carte dépasse le montant reçu (10~000^FCFA).",
                    "Répartition incorrecte"},
        CasControle{"garde_au_dela_du_trop_percu", true, false, 8500, "cash", "10 000", "0", "0", "2 000", "Ordinaire",
                    "Le montant gardé (2~000^FCFA) dépasse le trop-perçu (1~500^FCFA).", "Montant incorrect"},
        CasControle{"credit_passage_nomme_ordinaire_en_capitales", true, false, 10000, "credit", "2 000", "0", "0", "0",
                    " ORDINAIRE ", "Saisir un nom de client pour une vente à crédit", "Nom de client requis"},
        CasControle{"credit_passage_sans_nom", true, false, 10000, "credit", "", "0", "0", "0", "  ",
                    "Saisir un nom de client pour une vente à crédit", "Nom de client requis"},
        CasControle{"cash_10000_passe_les_controles", true, false, 10000, "cash", "10 000", "6 000", "4 000", "0",
                    "Ordinaire", "Erreur lors de l'enregistrement", "Erreur"}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
