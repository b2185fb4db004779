#pragma once
// The post's device settings: receipt printer, drawer, customer display, scale, weighed-article labels,
// payment terminal, document printer and print relay. They live in the post's preferences store under
// 66 "tp_" keys, never in the shared database. A plain record; designated initialisers name the fields
// to change from the defaults (TicketPrinterConfig{.typeConnexion = "usb"}).

#include <QString>
#include <QtGlobal>

struct TicketPrinterConfig {
    bool actif = true;                                                     // tp_actif
    QString typeConnexion = QStringLiteral("wifi");                        // tp_type: "wifi", "bluetooth" or "usb"
    QString wifiIp{};                                                      // tp_ip
    qint64 wifiPort = 9100;                                                // tp_port
    QString bluetoothAdresse{};                                            // tp_bt_addr
    QString bluetoothNom{};                                                // tp_bt_nom
    QString usbImprimante{};                                               // tp_usb
    QString formatPapier = QStringLiteral("80");                           // tp_format: "58" or anything else = 80 mm
    bool coupureAuto = true;                                               // tp_coupure
    QString tailleTicketEscPos = QStringLiteral("normal");                 // tp_taille_escpos: only "grande" enlarges
    QString pdfPolice = QStringLiteral("arial");                           // tp_pdf_police
    double pdfTaille = 8;                                                  // tp_pdf_taille
    double pdfMargeMm = 5;                                                 // tp_pdf_marge_mm
    double pdfMargeDroiteMm = 5;                                           // tp_pdf_marge_droite_mm
    double pdfMargeHautMm = 1;                                             // tp_pdf_marge_haut_mm
    QString piedTicket = QStringLiteral("Merci de votre visite");          // tp_pied
    QString boutiqueNom{};                                                 // tp_hotel_nom
    QString hotelTelephone{};                                              // tp_hotel_tel
    QString hotelAdresse{};                                                // tp_hotel_adr
    QString devise = QStringLiteral("FCFA");                               // tp_devise
    bool tiroirActif = false;                                              // tp_tir_actif
    bool tiroirViaImprimante = true;                                       // tp_tir_via_imp
    QString tiroirPort{};                                                  // tp_tir_port
    bool afficheurActif = false;                                           // tp_aff_actif
    QString afficheurPort{};                                               // tp_aff_port
    qint64 afficheurBaud = 9600;                                           // tp_aff_baud
    qint64 afficheurLargeur = 20;                                          // tp_aff_largeur
    bool afficheurSautAuto = true;                                         // tp_aff_saut_auto
    QString afficheurProtocole = QStringLiteral("ascii");                  // tp_aff_proto
    QString afficheurCmdTailleL1{};                                        // tp_aff_cmd_taille
    QString afficheurCmdTailleReset{};                                     // tp_aff_cmd_reset
    bool afficheurNumeriqueSeul = false;                                   // tp_aff_numerique_seul
    qint64 afficheurNombreChiffres = 6;                                    // tp_aff_nombre_chiffres
    QString factureSecondaireImprimante{};                                 // tp_facture_secondaire
    QString factureSecondaireFormat = QStringLiteral("A4");                // tp_facture_secondaire_format
    bool reporterTicketsSurPc = true;                                      // tp_reporter_tickets_pc
    bool reporterFacturesSurPc = false;                                    // tp_reporter_factures_pc
    bool codebarreActif = false;                                           // tp_codebarre_actif
    QString codebarreMode = QStringLiteral("preparation");                 // tp_codebarre_mode
    bool balanceActive = false;                                            // tp_balance_actif
    QString balancePort{};                                                 // tp_balance_port
    qint64 balanceBaud = 9600;                                             // tp_balance_baud
    QString balanceProtocole = QStringLiteral("generique");                // tp_balance_protocole
    QString balancePattern{};                                              // tp_balance_pattern
    QString balanceUnite = QStringLiteral("kg");                           // tp_balance_unite
    bool etiquettePeseeActive = false;                                     // tp_etiq_pesee_actif
    QString etiquettePeseePrefixe = QStringLiteral("2");                   // tp_etiq_pesee_prefixe
    qint64 etiquettePeseeCodePos = 2;                                      // tp_etiq_pesee_code_pos
    qint64 etiquettePeseeCodeLongueur = 5;                                 // tp_etiq_pesee_code_longueur
    qint64 etiquettePeseeValeurPos = 7;                                    // tp_etiq_pesee_valeur_pos
    qint64 etiquettePeseeValeurLongueur = 5;                               // tp_etiq_pesee_valeur_longueur
    QString etiquettePeseeType = QStringLiteral("poids");                  // tp_etiq_pesee_type
    bool tpeActif = false;                                                 // tp_tpe_actif
    QString tpeNom{};                                                      // tp_tpe_nom
    bool tpeConfirmationAvantValidation = false;                           // tp_tpe_confirmation
    bool tpePiloteActif = false;                                           // tp_tpe_pilote_actif
    QString tpeConnexion = QStringLiteral("serie");                        // tp_tpe_connexion
    QString tpePort{};                                                     // tp_tpe_port
    qint64 tpeBaud = 9600;                                                 // tp_tpe_baud
    QString tpeIp{};                                                       // tp_tpe_ip
    qint64 tpeIpPort = 5100;                                               // tp_tpe_ip_port
    QString tpeGabaritCommande = QStringLiteral("MONTANT={montant}\r\n");  // tp_tpe_gabarit
    QString tpeMotApprouve = QStringLiteral("OK");                         // tp_tpe_mot_approuve
    QString tpeMotRefuse = QStringLiteral("KO");                           // tp_tpe_mot_refuse
    qint64 tpeTimeoutSecondes = 15;                                        // tp_tpe_timeout
    QString tpeSdkLien{};                                                  // tp_tpe_sdk_lien

    // The stored settings, the default of each absent key. A key stored with another type than its
    // field throws ErreurMetier (the store was written by something else).
    static TicketPrinterConfig charger();
    // Rewrites all 66 keys, each with its own type; a failed write throws and stops the sequence.
    void sauvegarder() const;

    // The post decodes weights one way or the other (scale or weighed-article labels).
    bool decodePoids() const { return balanceActive || etiquettePeseeActive; }

    bool operator==(const TicketPrinterConfig&) const = default;
};
