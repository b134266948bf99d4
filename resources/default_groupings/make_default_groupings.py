#!/usr/bin/env python3
"""Writes the built-in toolsets of every machine family below this folder.

One file per toolset in <family>/groupings/. The toolset names, UUIDs, file
names, tool counts and each file's first tool are fixed: stored projects,
selections and overrides find a built-in toolset by its UUID. Every other tool
is ours, set up for its pen or brush. Tool IDs are name-based UUIDs in the
toolset's UUID, so they never change between runs and never repeat across
files. Run it by hand and commit the output:

    python3 resources/default_groupings/make_default_groupings.py
"""
import json
import os
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
EM_DASH = "\u2014"

PALETTE_8_PAN = "{00000404-0000-0000-0000-000000000001}"
PALETTE_12_PAN = "{00000804-0000-0000-0000-000000000001}"
PALETTE_16_PAN = "{00000808-0000-0000-0000-000000000001}"

# Keys of the older tool format that the reader ignores; kept so the files
# look like the ones older releases shipped.
LEGACY_KEYS = {
    "paletteXLocation": 0,
    "paletteYLocation": 0,
    "refillLocationX": 0,
    "refillLocationY": 0,
    "toolChangeMacro": "",
}

GEL, FELT, BRUSH, BRUSH_PEN, BALLPOINT = 2, 3, 4, 5, 0


def color(rgb):
    r, g, b = rgb
    return {"a": r, "b": g, "c": b, "alpha": 255, "space": 0}


def tool_id(toolset_uuid, index, name):
    return "{%s}" % uuid.uuid5(uuid.UUID(toolset_uuid), "%d:%s" % (index, name))


def base_tool(name, rgb, width, manufacturer, legacy=True):
    """The fourteen keys every tool file must carry, plus the older keys."""
    tool = {
        "isCustom": False,
        "toolWidth": width,
        "refillDist": 0,
        "hasOffset": False,
        "toolXOffset": 0,
        "toolYOffset": 0,
        "name": name,
        "color": color(rgb),
        "flowRate": 1,
        "xClearance": 0,
        "yClearance": 0,
        "manufacturer": manufacturer,
        "date": "2025-03-01",
        "versionNumber": "1.0",
    }
    if legacy:
        tool.update(LEGACY_KEYS)
    return tool


# --- Pens -------------------------------------------------------------------

def pen_settings(type_, pen_up, depth, setup, z_offset, xy, z, accel=None):
    settings = {
        "type": type_,
        "penUpHeight": pen_up,
        "drawDepth": depth,
        "setupBlockHeight": setup,
        "zOffset": z_offset,
        "xyFeedrate": xy,
        "zFeedrate": z,
        "refillMode": 0,
        "holdOnToolchange": True,
    }
    if accel is not None:
        settings.update({"xAccel": accel[0], "yAccel": accel[1], "zAccel": accel[2]})
    return settings


def macros_off():
    return {
        "enableMacros": False,
        "startAction": "",
        "changeAction": "",
        "primeAction": "",
        "refillAction": "",
        "preRefillAction": "",
        "postRefillAction": "",
    }


def pen_tools(toolset_uuid, entries, manufacturer, settings, legacy=True, macro_keys=True):
    tools = []
    for index, (name, rgb, width) in enumerate(entries):
        tool = base_tool(name, rgb, width, manufacturer, legacy)
        tool["uniqueID"] = tool_id(toolset_uuid, index, name)
        tool["position"] = index
        tool.update(settings)
        if macro_keys:
            tool.update(macros_off())
        tools.append(tool)
    return tools


G2_07_COLOURS = [
    ("White Pastel", (246, 244, 238)),
    ("Black", (20, 20, 22)),
    ("Blue", (22, 54, 160)),
    ("Red", (200, 22, 36)),
    ("Green", (12, 128, 64)),
    ("Purple", (100, 40, 140)),
    ("Pink", (232, 80, 150)),
    ("Orange", (240, 120, 30)),
    ("Light Blue", (60, 150, 220)),
    ("Lime", (140, 200, 40)),
    ("Burgundy", (120, 20, 40)),
    ("Turquoise", (0, 160, 170)),
    ("Brown", (110, 70, 40)),
    ("Sky Blue", (110, 190, 235)),
    ("Navy", (20, 30, 90)),
    ("Yellow", (245, 210, 20)),
    ("Pastel Pink", (245, 180, 200)),
    ("Pastel Yellow", (250, 235, 150)),
    ("Pastel Green", (170, 225, 170)),
    ("Pastel Blue", (160, 200, 240)),
    ("Pastel Violet", (200, 170, 230)),
    ("Pastel Orange", (250, 190, 140)),
    ("Metallic Gold", (200, 160, 60)),
    ("Metallic Silver", (180, 182, 186)),
    ("Metallic Copper", (184, 115, 60)),
    ("Metallic Green", (60, 140, 90)),
    ("Metallic Blue", (60, 100, 180)),
    ("Metallic Red", (180, 40, 50)),
]
G2_OTHER_SIZES = [
    ("Black G2-0.38", (20, 20, 22), 0.2),
    ("Blue G2-0.38", (22, 54, 160), 0.2),
    ("Red G2-0.38", (200, 22, 36), 0.2),
    ("Black G2-0.5", (20, 20, 22), 0.3),
    ("Blue G2-0.5", (22, 54, 160), 0.3),
    ("Red G2-0.5", (200, 22, 36), 0.3),
    ("Green G2-0.5", (12, 128, 64), 0.3),
    ("Black G2-1.0", (20, 20, 22), 0.6),
    ("Blue G2-1.0", (22, 54, 160), 0.6),
    ("Red G2-1.0", (200, 22, 36), 0.6),
    ("Green G2-1.0", (12, 128, 64), 0.6),
    ("Purple G2-1.0", (100, 40, 140), 0.6),
    ("Pink G2-1.0", (232, 80, 150), 0.6),
]

MICRON_COLOURS = [
    ("Black", (24, 24, 24)),
    ("Blue", (30, 60, 170)),
    ("Red", (205, 30, 40)),
    ("Green", (20, 130, 70)),
    ("Purple", (105, 45, 145)),
    ("Brown", (105, 60, 35)),
    ("Sepia", (112, 66, 20)),
    ("Orange", (245, 125, 30)),
    ("Yellow", (245, 205, 30)),
    ("Rose", (230, 90, 130)),
    ("Fresh Green", (120, 190, 60)),
    ("Royal Blue", (40, 80, 200)),
]
MICRON_08_COLOURS = ["Black", "Blue", "Red", "Green", "Sepia"]

SHARPIE_COLOURS = [
    ("Black", (22, 22, 22)),
    ("Blue", (25, 60, 175)),
    ("Red", (210, 25, 35)),
    ("Green", (15, 140, 60)),
    ("Purple", (110, 45, 150)),
    ("Orange", (245, 120, 25)),
    ("Brown", (115, 70, 40)),
    ("Pink", (235, 85, 155)),
    ("Yellow", (250, 215, 25)),
    ("Turquoise", (0, 165, 175)),
    ("Lime", (145, 205, 45)),
    ("Aqua", (60, 200, 220)),
]

BALLPOINT_COLOURS = [
    ("Black", (25, 25, 30)),
    ("Blue", (30, 50, 150)),
    ("Red", (195, 30, 40)),
    ("Green", (20, 120, 60)),
    ("Purple", (95, 45, 135)),
    ("Pink", (225, 90, 150)),
    ("Orange", (235, 120, 35)),
    ("Light Blue", (70, 150, 215)),
    ("Lime", (135, 195, 50)),
    ("Turquoise", (10, 155, 165)),
]

BRUSH_PEN_COLOURS = [
    ("Black", (20, 20, 20)),
    ("Warm Grey", (150, 140, 130)),
    ("Red", (200, 30, 45)),
    ("Orange", (240, 125, 35)),
    ("Yellow", (250, 210, 40)),
    ("Green", (30, 140, 70)),
    ("Teal", (0, 130, 130)),
    ("Blue", (30, 75, 175)),
    ("Violet", (115, 60, 160)),
    ("Pink", (235, 110, 165)),
]


def pilot_g2_entries():
    entries = [("%s G2-0.7" % name, rgb, 0.4) for name, rgb in G2_07_COLOURS]
    return entries + G2_OTHER_SIZES


def micron_entries():
    by_name = dict(MICRON_COLOURS)
    entries = [("%s Micron 05" % name, rgb, 0.45) for name, rgb in MICRON_COLOURS]
    return entries + [("%s Micron 08" % name, by_name[name], 0.5) for name in MICRON_08_COLOURS]


def canvero_pen_toolsets():
    g2 = "{00000004-0000-0000-0000-000000002000}"
    micron = "{00000004-0000-0000-0000-000000003000}"
    g2_tools = pen_tools(g2, pilot_g2_entries(), "Pilot",
                         pen_settings(GEL, 5, 2, 3.5, 10, 3000, 3000, (1000, 1000, 1000)))
    micron_tools = pen_tools(micron, micron_entries(), "Sakura",
                             pen_settings(FELT, 5, 1, 3.5, 10, 2500, 3000, (1000, 1000, 1000)))
    return [
        ("Canvero_Default_Pen.json", "Pilot G2", g2, "Pilot G2 gel pens in 0.38, 0.5, 0.7 and 1.0.",
         g2_tools),
        ("Canvero_Default_Micron.json", "Micron - 0.5/0.8", micron,
         "Sakura Pigma Micron fineliners, sizes 05 and 08.", micron_tools),
    ]


def ovoline_toolsets():
    sharpie = "{00000003-0000-0000-0000-000000001000}"
    micron = "{00000003-0000-0000-0000-000000002000}"
    sharpie_entries = [("%s-Sharpie-UltraFine" % name, rgb, 0.3) for name, rgb in SHARPIE_COLOURS]
    # Ovoline pens carry neither accelerations nor macro keys.
    sharpie_tools = pen_tools(sharpie, sharpie_entries, "Sharpie",
                              pen_settings(FELT, 7, 3, 0, 8, 2000, 2000),
                              legacy=False, macro_keys=False)
    micron_tools = pen_tools(micron, micron_entries(), "Sakura",
                             pen_settings(FELT, 7, 2, 0, 8, 1800, 2000),
                             legacy=False, macro_keys=False)
    return [
        ("Default_Grouping_1.json", "Sharpie - UltraFine", sharpie,
         "Sharpie Ultra Fine Point markers for eggs and round objects.", sharpie_tools),
        ("Default_Grouping_2.json", "Micron - 0.5/0.8", micron,
         "Sakura Pigma Micron fineliners, sizes 05 and 08.", micron_tools),
    ]


# Scriveno 85: the pen is pressed into the paper from an install base of
# 2 mm under a 6 mm Z maximum, so pen up plus depth stay small, and Z feeds
# stay at or below the 10000 mm/min where long fast moves lose steps.
SCRIVENO_MODES = [
    # file suffix, title, xy feed, z feed, xy accel, touchdown speed
    ("Normal", "Normal", 6000, 6000, 8000, 1000),
    ("HighSpeed", "High Speed", 9000, 8000, 12000, 1500),
    ("Graphics", "Graphics", 3000, 4000, 4000, 600),
]


def scriveno_settings(type_, depth, xy, z, accel, touchdown):
    settings = pen_settings(type_, 1.5, depth, 0, 0, xy, z, (accel, accel, 35000))
    settings.update({
        "approachAbovePaper": 0.5,
        "slowPastContact": 0.3,
        "touchdownSpeed": touchdown,
        "enableTwoStageLift": True,
        "enableLeadInOut": True,
        "leadAngle": 85,
    })
    return settings


def scriveno_toolsets():
    toolsets = []
    number = 1
    pens = [
        ("G2", "Pilot G2", "Pilot", GEL, 1,
         [("%s G2-0.7" % name, rgb, 0.4) for name, rgb in G2_07_COLOURS[1:12]]),
        ("Ballpoint", "1.6mm Ballpoint Bold", "Rivvel", BALLPOINT, 1.2,
         [("%s Ballpoint 1.6" % name, rgb, 0.7) for name, rgb in BALLPOINT_COLOURS]),
    ]
    for word, title, maker, type_, depth, entries in pens:
        for suffix, mode, xy, z, accel, touchdown in SCRIVENO_MODES:
            toolset_uuid = "{00000008-0000-0000-0000-00000000%04d}" % (1000 + number)
            number += 1
            tools = pen_tools(toolset_uuid, entries, maker,
                              scriveno_settings(type_, depth, xy, z, accel, touchdown))
            toolsets.append(("Scriveno_%s_%s.json" % (word, suffix),
                             "%s %s %s" % (title, EM_DASH, mode), toolset_uuid,
                             "%s pens for the Scriveno 85, %s settings." % (title, mode.lower()),
                             tools))
    return toolsets


# --- Brushes ----------------------------------------------------------------

BRUSH_COLOURS = [
    ("black", (30, 30, 30)),
    ("red", (200, 30, 35)),
    ("orange", (240, 120, 45)),
    ("yellow", (245, 205, 30)),
    ("green", (40, 150, 60)),
    ("blue", (35, 90, 200)),
    ("violet", (120, 70, 160)),
    ("brown", (130, 80, 50)),
]
WATER_BRUSH = ("water", (200, 225, 240))
CUSTOM_12_PAN_EXTRA = [
    ("pink", (235, 120, 160)),
    ("turquoise", (30, 170, 170)),
    ("grey", (130, 130, 135)),
    ("white", (245, 245, 240)),
]

PRIME_ONE_CIRCLE = "G1 Z{zPrimeEngage}\nG2 X4 Y0 I-4 J0\nG1 Z{zTravel}\n"
REFILL_ARCS = ("G1 Z{zRefillEngage}\nG1 F{xyFeedrate}\nG2 X-4 Y0 I-4 J0\nG2 X4 Y0 I4 J0\n"
               "G2 X-4 Y0 I-4 J0\nG1 Z{zTravel}\n")
DIP_WATER = "G1 Z{zPreRefillEngage}\nG1 X3\nG1 X-3\nG1 X0\nG1 Z{zTravel}\n"
RINSE = "G1 Z{zPostRefillEngage}\nG2 X3 Y0 I-3 J0\nG2 X3 Y0 I-3 J0\nG1 Z{zTravel}\n"
SCRAPE_AT_WELL = "G1 Z{zRefillEngage}\nG1 X6\nG1 Z{zTravel}\n"
SCRAPE_AT_BASIN = "G1 Z{zPostRefillEngage}\nG1 X8\nG1 Z{zTravel}\n"

# The four brush techniques: how the brush takes paint and water.
TECHNIQUES = {
    "wet": {"refillAction": REFILL_ARCS, "preRefillAction": DIP_WATER, "postRefillAction": "",
            "preDipInWater": True, "postDipInWater": False, "refillDist": 200},
    "scrape_paint": {"refillAction": REFILL_ARCS + SCRAPE_AT_WELL, "preRefillAction": DIP_WATER,
                     "postRefillAction": "", "preDipInWater": True, "postDipInWater": False,
                     "refillDist": 180},
    "balance_basin": {"refillAction": REFILL_ARCS, "preRefillAction": "",
                      "postRefillAction": RINSE + SCRAPE_AT_BASIN, "preDipInWater": False,
                      "postDipInWater": True, "refillDist": 250},
    "balance_wet": {"refillAction": REFILL_ARCS, "preRefillAction": DIP_WATER,
                    "postRefillAction": RINSE, "preDipInWater": True, "postDipInWater": True,
                    "refillDist": 220},
}


def locations(pre, refill, post, prime):
    return {"preRefillLocations": pre, "refillLocations": refill,
            "postRefillLocations": post, "primeLocations": prime}


def eight_pan_wells(paint_well):
    """8 Pan: paint in wells 1-4 (left), water in 5-8 (right)."""
    return locations([6], [paint_well], [5], [8, 7])


def twelve_pan_wells(paint_well):
    """12 Pan: paint in wells 1-8 (left), water in 9-12 (right)."""
    return locations([10], [paint_well], [9], [12, 11])


def sixteen_pan_wells(paint_well):
    """16 Pan: paint in wells 1-8 (left), water in 9-16 (right)."""
    return locations([10], [paint_well], [9], [16, 15])


def brush_tool(toolset_uuid, index, name, rgb, technique, z_offset, palette_locations):
    tool = base_tool(name, rgb, 2.0, "Rivvel")
    tool.update({
        "uniqueID": tool_id(toolset_uuid, index, name),
        "position": index,
        "type": BRUSH,
        "paintingMode": "WaterColor",
        "penUpHeight": 12,
        "drawDepth": 0,
        "setupBlockHeight": 0,
        "zOffset": z_offset,
        "xyFeedrate": 5000,
        "zFeedrate": 3000,
        "xAccel": 1000,
        "yAccel": 1000,
        "zAccel": 1000,
        "refillMode": 1,
        "holdOnToolchange": True,
        "enableMacros": True,
        "startAction": "",
        "changeAction": "",
        "primeAction": PRIME_ONE_CIRCLE,
        "primeActionCount": 3,
        "refillActionCount": 1,
        "preRefillActionCount": 1,
        "postRefillActionCount": 1,
        "useCustomRefill": True,
        "refillAfterInstall": True,
        "washDepth": 2,
        "paletteMacroLocations": palette_locations,
    })
    settings = dict(TECHNIQUES[technique])
    tool.update(settings)
    return tool


def brush_tools(toolset_uuid, technique, z_offset, wells_per_palette):
    """Eight colour brushes and a water brush; wells_per_palette maps a
    palette UUID to (function of a paint well, its paint well count, its
    water brush well)."""
    tools = []
    for index, (colour, rgb) in enumerate(BRUSH_COLOURS + [WATER_BRUSH]):
        palette_locations = {}
        for palette, (wells, paint_wells, water_well) in wells_per_palette.items():
            if colour == WATER_BRUSH[0]:
                palette_locations[palette] = locations([], [water_well], [], [])
            elif index < paint_wells:
                palette_locations[palette] = wells(index + 1)
        tools.append(brush_tool(toolset_uuid, index, "Watercolor brush (%s)" % colour, rgb, technique,
                                z_offset, palette_locations))
    return tools


BRUSH_TOOLSETS = [
    # Canvero file, Aquellon file, name, Canvero UUID, Aquellon UUID, technique
    ("Canvero_Basic_Wet.json", "Default_Grouping_1.json", "Loaded Brush (Wet)",
     "{00000010-0000-0000-0000-000000001000}", "{00000002-0000-0000-0000-000000001000}", "wet"),
    ("Canvero_Loaded_Brush.json", "Default_Grouping_3.json", "Loaded Brush (Scrape at Paint)",
     "{00000011-0000-0000-0000-000000001002}", "{00000004-0000-0000-0000-000000001002}", "scrape_paint"),
    ("Canvero_Balance_Basin.json", "Default_Grouping_4.json", "Balance Pigment (Scrape at Basin)",
     "{00000012-0000-0000-0000-000000001003}", "{00000005-0000-0000-0000-000000001003}", "balance_basin"),
    ("Canvero_Balance_Wet.json", "Default_Grouping_5.json", "Balance Pigment (Wet)",
     "{00000013-0000-0000-0000-000000001004}", "{00000007-0000-0000-0000-000000001004}", "balance_wet"),
]

DESCRIPTIONS = {
    "wet": "Watercolour brushes that wet the brush, then load paint.",
    "scrape_paint": "Watercolour brushes that load paint and scrape off the excess at the well.",
    "balance_basin": "Watercolour brushes that rinse and scrape at the water basin after loading.",
    "balance_wet": "Watercolour brushes that wet before and rinse after loading.",
}

# Canvero frames carry the 8, 12 and 16 pan palettes; the Aquellon the 8 and 12.
CANVERO_WELLS = {
    PALETTE_8_PAN: (eight_pan_wells, 4, 7),
    PALETTE_12_PAN: (twelve_pan_wells, 8, 11),
    PALETTE_16_PAN: (sixteen_pan_wells, 8, 13),
}
AQUELLON_WELLS = {
    PALETTE_8_PAN: (eight_pan_wells, 4, 7),
    PALETTE_12_PAN: (twelve_pan_wells, 8, 11),
}


def canvero_brush_toolsets():
    return [(canvero_file, name, canvero_uuid, DESCRIPTIONS[technique],
             brush_tools(canvero_uuid, technique, 10, CANVERO_WELLS))
            for canvero_file, _, name, canvero_uuid, _, technique in BRUSH_TOOLSETS]


def aquellon_brush_pens():
    toolset_uuid = "{00000003-0000-0000-0000-000000001001}"
    entries = [("%s Brush Pen" % name, rgb, 1.5) for name, rgb in BRUSH_PEN_COLOURS]
    tools = pen_tools(toolset_uuid, entries, "Tombow",
                      pen_settings(BRUSH_PEN, 10, 1, 0, 3, 3000, 2000, (1000, 1000, 1000)))
    return ("Default_Grouping_2.json", "Brush Pen (No palette)", toolset_uuid,
            "Brush pens that need no palette.", tools)


def aquellon_custom_12_pan():
    """Twelve colours, one per well of the 12 Pan, taken straight from the well."""
    toolset_uuid = "{00000002-0000-0000-0000-000000001005}"
    tools = []
    for index, (colour, rgb) in enumerate(BRUSH_COLOURS + CUSTOM_12_PAN_EXTRA):
        palette_locations = {PALETTE_12_PAN: locations([], [index + 1], [], [])}
        tool = brush_tool(toolset_uuid, index, "Watercolor brush (%s)" % colour, rgb, "wet", 3,
                          palette_locations)
        tool.update({"preRefillAction": "", "preDipInWater": False, "preRefillActionCount": 0})
        tools.append(tool)
    return ("Default_Grouping_6.json", "12 Pan Custom (Loaded Brush - Wet)", toolset_uuid,
            "One brush per well of the 12 Pan, loaded wet.", tools)


def aquellon_toolsets():
    toolsets = [(aquellon_file, name, aquellon_uuid, DESCRIPTIONS[technique],
                 brush_tools(aquellon_uuid, technique, 3, AQUELLON_WELLS))
                for _, aquellon_file, name, _, aquellon_uuid, technique in BRUSH_TOOLSETS]
    return toolsets + [aquellon_brush_pens(), aquellon_custom_12_pan()]


def write_family(family, toolsets, machines):
    folder = os.path.join(HERE, family, "groupings")
    os.makedirs(folder, exist_ok=True)
    for file_name, name, toolset_uuid, description, tools in toolsets:
        document = {
            "_comment": "Built-in toolset for the %s. Written by make_default_groupings.py; "
                        "edit the script, not this file." % machines,
            "name": name,
            "uuid": toolset_uuid,
            "description": description,
            "tools": tools,
        }
        with open(os.path.join(folder, file_name), "w", encoding="utf-8") as out:
            json.dump(document, out, indent=4, sort_keys=True, ensure_ascii=False)
            out.write("\n")


def main():
    write_family("canvero", canvero_pen_toolsets() + canvero_brush_toolsets(), "Canvero machines")
    write_family("ovoline", ovoline_toolsets(), "Ovoline and the Umbrine")
    write_family("scriveno", scriveno_toolsets(), "Scriveno 85")
    write_family("aquellon", aquellon_toolsets(), "Aquellon")


if __name__ == "__main__":
    main()
