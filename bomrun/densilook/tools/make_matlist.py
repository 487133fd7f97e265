#!/usr/bin/env python3
"""Writes Densilook's material table MatList: made-up materials in the table's format.

19 tab-separated columns in every line, lines ended by a line feed, Windows-1252 text. Line 1
holds the column titles, line 2 internal field names, line 3 the list's date (dd.mm.yyyy) in
column 0 and marker letters in some columns; every further line is one material keyed
"QEV111" + 6 characters. Every designation, standard, company and specification is invented.
The same seed writes the same table.

    make_matlist.py OUTPUT [--count N]
"""
import argparse
import random

TITLES = ['Dichte editierbar', 'Werkstoffschlüssel', 'Andere Bezeichnung 1',
          'Andere Bezeichnung 2', 'Werkstoffgruppe', 'Grundnorm', 'Werkstoffnummer',
          'Kurzbezeichnung', 'Wärmebehandlung / Zustand', 'Liefervorschrift',
          'Verarbeitungs- und Liefervorschrift', 'Dichte [g/cm³]', 'Empfohlene Verwendung',
          'Bemerkung / Beschreibung', 'E-Modul [GPa]', 'Querkontraktionszahl',
          'Wärmeausdehnung [1/K]', 'Streckgrenze [MPa]', 'Bezugszustand']
FIELDS = ['EDIT', 'KEY', 'ALT1', 'ALT2', 'GROUP', 'NORM', 'MATNO', 'SHORT', 'STATE', 'SUPPLY',
          'PROCESS', 'DENSITY', 'USE', 'REMARK', 'EMOD', 'POISSON', 'EXPANSION', 'YIELD', 'REF']

# Material families: group, basic standard, designation stem, density range, Young's modulus,
# Poisson's ratio, expansion, yield strength range, states, uses.
FAMILIES = [
    ('Stahl', 'TNV 1120', 'TS', (7.80, 7.87), 210, 0.30, '1,2E-05', (235, 960),
     ['normalgeglüht', 'vergütet', 'kaltgewalzt', 'geglüht'],
     ['Halter', 'Blechteile', 'Wellen', 'Konsolen']),
    ('Edelstahl', 'TNV 1188', 'TX', (7.90, 8.00), 200, 0.29, '1,6E-05', (190, 600),
     ['lösungsgeglüht', 'kaltverfestigt'], ['Abdeckungen', 'Schellen', 'Zierteile']),
    ('Aluminium', 'TNV 2730', 'TAl', (2.64, 2.81), 70, 0.33, '2,3E-05', (90, 480),
     ['T4', 'T6', 'O', 'H24'], ['Profile', 'Gussteile', 'Träger', 'Gehäuse']),
    ('Gusseisen', 'TNV 1561', 'TGJ', (7.05, 7.30), 120, 0.26, '1,1E-05', (200, 420),
     ['Gusszustand', 'spannungsarm geglüht'], ['Bremsteile', 'Lagerböcke']),
    ('Kupferlegierung', 'TNV 1652', 'TCu', (8.40, 8.90), 110, 0.34, '1,8E-05', (120, 450),
     ['weich', 'halbhart', 'hart'], ['Kontakte', 'Buchsen', 'Lötteile']),
    ('Thermoplast', 'TNV 1043', 'TP', (0.90, 1.45), 3, 0.38, '8,0E-05', (25, 90),
     ['ungefüllt', 'GF30', 'schlagzäh'], ['Verkleidungen', 'Clips', 'Kabelführungen']),
    ('Elastomer', 'TNV 7705', 'TE', (1.05, 1.60), 0.01, 0.49, '2,0E-04', (5, 20),
     ['vulkanisiert'], ['Dichtungen', 'Tüllen', 'Puffer']),
]
COMPANIES = ['Ardenwerk', 'Lumosa', 'Brevik Autoteile', 'Korrvan', 'Stelmark']
KEY_CHARS = 'ABCDEFGHJKLMNPRSTUVWXYZ0123456789'


def material(rng, used):
    family = rng.choice(FAMILIES)
    group, norm, stem, density, emod, poisson, expansion, strength, states, uses = family
    while True:
        key = 'QEV111' + ''.join(rng.choice(KEY_CHARS) for _ in range(6))
        if key not in used:
            used.add(key)
            break
    grade = rng.randint(100, 999)
    short = f'{stem}{grade}'
    state = rng.choice(states)
    company = rng.choice(COMPANIES)
    yield_strength = rng.randint(*strength)
    remark = rng.choice(['', '', f'ersetzt {short}-alt', f'nur für {rng.choice(uses)}',
                         'Neuteile nicht mehr verwenden', f'Freigabe {company}'])
    return [rng.choice(['J', 'N', 'N']), key, f'{stem}-{grade}{rng.choice("ABCDE")}',
            rng.choice(['', f'{company} {grade}']), group, norm,
            f'{rng.randint(1, 3)}.{rng.randint(1000, 9999)}', short, state,
            f'{company[:3].upper()} LV {rng.randint(10, 99)}-{rng.randint(100, 999)}',
            f'{company[:3].upper()} VL {rng.randint(1000, 9999)}',
            f'{rng.uniform(*density):.2f}'.replace('.', ','), rng.choice(uses), remark,
            str(emod).replace('.', ','), f'{poisson:.2f}'.replace('.', ','), expansion,
            str(yield_strength), '20 °C, ' + state]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('output')
    parser.add_argument('--count', type=int, default=400)
    parser.add_argument('--seed', type=int, default=6084)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    markers = [''] * 19
    markers[0] = '14.03.2025'
    for column in (1, 7, 11):
        markers[column] = 'X'
    used = set()
    lines = [TITLES, FIELDS, markers] + [material(rng, used) for _ in range(args.count)]
    with open(args.output, 'wb') as out:
        for line in lines:
            assert len(line) == 19 and all('\t' not in f and '\n' not in f for f in line)
            out.write(('\t'.join(line) + '\n').encode('cp1252'))


if __name__ == '__main__':
    main()
