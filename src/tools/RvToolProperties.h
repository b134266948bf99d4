#pragma once

namespace rv::tools {

// The property and signal tables of RvTool, written once and expanded by
// RvTool.h into Q_PROPERTY lines, fields, getters, setters and signals, and
// by RvTool.cpp into setter bodies and copyFrom. moc runs its own
// preprocessor over RvTool.h and follows this include, so it sees the
// expanded Q_PROPERTY and signal declarations; RvToolMetaObjectTest checks
// the resulting meta-object against the expected interface. Property order
// here is the meta-object's property order, and signal order is the
// meta-object's signal order: add a row at the place the property belongs.
//
// Row shapes (each table user defines all of them):
//   FIELD(Type, name, Name, Default, Write, Clamp, Copy)
//       A stored field with getter name(), setter setName(Type) and NOTIFY
//       nameChanged. Write: Plain (mark edited, store, emit; no comparison),
//       OnChange (nothing when the clamped value equals the stored one; NaN
//       always differs) or ByHand (body written in RvTool.cpp).
//       Clamp: a function applied before storing (RvTool.cpp), asIs for none.
//   FIELD_RO(Type, name, Default, Notify, Copy)
//       A stored field shown read-only; written by tool operations.
//   MACRO(name, Name, Write)
//       A stored G-code macro text: setter and signal as FIELD; READ name()
//       expands the placeholders, storedName() gives the text as written;
//       always copied.
//   OWN(Type, name, Write, Notify) / OWN_RO(Type, name, Notify)
//       A property whose accessors are written by hand in RvTool.
// Copy says what copyFrom does with a field: UnlessVarious (numeric: not
// when the source holds the Various marker), UnlessEmpty (text), Always,
// Never, or ByHand (rule written in copyFrom).

// clang-format off
#define RV_TOOL_PROPERTIES(FIELD, FIELD_RO, MACRO, OWN, OWN_RO) \
    FIELD(bool,     isCustom,           IsCustom,           true,                   Plain,    asIs,             Never)         \
    FIELD(bool,     isEdited,           IsEdited,           false,                  ByHand,   asIs,             Never)         \
    FIELD(float,    toolWidth,          ToolWidth,          1.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    refillDist,         RefillDist,         600000.0f,              Plain,    asIs,             UnlessVarious) \
    FIELD(bool,     hasOffset,          HasOffset,          false,                  Plain,    asIs,             Always)        \
    FIELD(float,    toolXOffset,        ToolXOffset,        0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    toolYOffset,        ToolYOffset,        0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    toolMacroXOffset,   ToolMacroXOffset,   0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    toolMacroYOffset,   ToolMacroYOffset,   0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    toolMacroZOffset,   ToolMacroZOffset,   0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(QString,  name,               Name,               QStringLiteral("New Tool"), Plain, asIs,            UnlessEmpty)   \
    OWN(rv::tools::RvColor *, color,    setColorPointer,    colorChanged)                                                      \
    FIELD(ToolType, type,               Type,               Other,                  ByHand,   asIs,             UnlessVarious) \
    FIELD(float,    flowRate,           FlowRate,           1.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    xClearance,         XClearance,         0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    yClearance,         YClearance,         0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(QString,  manufacturer,       Manufacturer,       QString(),              Plain,    asIs,             UnlessEmpty)   \
    FIELD(QString,  date,               Date,               QString(),              Plain,    asIs,             UnlessEmpty)   \
    FIELD(QString,  versionNumber,      VersionNumber,      QString(),              Plain,    asIs,             UnlessEmpty)   \
    FIELD(QString,  description,        Description,        QString(),              Plain,    asIs,             UnlessEmpty)   \
    OWN_RO(QString, uniqueID,           uniqueIDChanged)                                                                       \
    FIELD(int,      position,           Position,           -1,                     Plain,    asIs,             Always)        \
    FIELD(float,    washDepth,          WashDepth,          0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(QString,  paintingMode,       PaintingMode,       QStringLiteral("Manual"), ByHand, asIs,             UnlessEmpty)   \
    MACRO(startAction,                  StartAction,                                Plain)                                     \
    MACRO(changeAction,                 ChangeAction,                               Plain)                                     \
    FIELD(bool,     holdOnToolchange,   HoldOnToolchange,   false,                  Plain,    asIs,             Always)        \
    FIELD(float,    penUpHeight,        PenUpHeight,        5.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    setupBlockHeight,   SetupBlockHeight,   3.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    drawDepth,          DrawDepth,          1.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(float,    zOffset,            ZOffset,            0.0f,                   Plain,    asIs,             UnlessVarious) \
    FIELD(int,      primeActionSource,  PrimeActionSource,  MacroZSource::Water,    ByHand,   asIs,             Always)        \
    FIELD(int,      preRefillActionSource, PreRefillActionSource, MacroZSource::Water, ByHand, asIs,            Always)        \
    FIELD(int,      refillActionSource, RefillActionSource, MacroZSource::Paint,    ByHand,   asIs,             Always)        \
    FIELD(int,      postRefillActionSource, PostRefillActionSource, MacroZSource::Water, ByHand, asIs,          Always)        \
    FIELD(float,    waterDishZOffset,   WaterDishZOffset,   0.0f,                   ByHand,   asIs,             UnlessVarious) \
    FIELD(float,    paintPanZOffset,    PaintPanZOffset,    0.0f,                   ByHand,   asIs,             UnlessVarious) \
    FIELD(double,   xyFeedrate,         XyFeedrate,         3000.0,                 Plain,    asIs,             UnlessVarious) \
    FIELD(double,   zFeedrate,          ZFeedrate,          1000.0,                 Plain,    asIs,             UnlessVarious) \
    FIELD(int,      xAccel,             XAccel,             1000,                   Plain,    asIs,             UnlessVarious) \
    FIELD(int,      yAccel,             YAccel,             1000,                   Plain,    asIs,             UnlessVarious) \
    FIELD(int,      zAccel,             ZAccel,             1000,                   Plain,    asIs,             UnlessVarious) \
    FIELD(bool,     autoChangeColors,   AutoChangeColors,   false,                  Plain,    asIs,             Always)        \
    FIELD(bool,     reInkAfterDistance, ReInkAfterDistance, false,                  Plain,    asIs,             Always)        \
    FIELD(bool,     reInkPerStroke,     ReInkPerStroke,     false,                  Plain,    asIs,             Always)        \
    FIELD(bool,     preDipInWater,      PreDipInWater,      false,                  Plain,    asIs,             Always)        \
    FIELD(bool,     postDipInWater,     PostDipInWater,     false,                  Plain,    asIs,             Always)        \
    FIELD(bool,     reInkWithWaterOnly, ReInkWithWaterOnly, false,                  Plain,    asIs,             Always)        \
    FIELD(bool,     enableLeadInOut,    EnableLeadInOut,    false,                  OnChange, asIs,             Always)        \
    FIELD(float,    leadAngle,          LeadAngle,          90.0f,                  OnChange, leadAngleRange,   UnlessVarious) \
    FIELD(float,    approachAbovePaper, ApproachAbovePaper, 0.0f,                   OnChange, approachHeight,   UnlessVarious) \
    FIELD(float,    slowPastContact,    SlowPastContact,    0.3f,                   OnChange, nonNegative,      UnlessVarious) \
    FIELD(float,    touchdownSpeed,     TouchdownSpeed,     2400.0f,                OnChange, nonNegative,      UnlessVarious) \
    FIELD(bool,     enableTwoStageLift, EnableTwoStageLift, false,                  ByHand,   asIs,             ByHand)        \
    OWN(bool,       enableTwoStageLiftVarious, setEnableTwoStageLiftVarious, enableTwoStageLiftChanged)                        \
    FIELD(float,    liftApproachHeight, LiftApproachHeight, -1.0f,                  OnChange, automaticOrAbove, UnlessVarious) \
    FIELD(float,    liftTouchdownSpeed, LiftTouchdownSpeed, -1.0f,                  OnChange, automaticOrAbove, UnlessVarious) \
    FIELD(bool,     useCustomRefill,    UseCustomRefill,    false,                  Plain,    asIs,             Always)        \
    MACRO(preRefillAction,              PreRefillAction,                            Plain)                                     \
    MACRO(postRefillAction,             PostRefillAction,                           Plain)                                     \
    MACRO(refillAction,                 RefillAction,                               ByHand)                                    \
    MACRO(primeAction,                  PrimeAction,                                Plain)                                     \
    FIELD(bool,     refillAfterInstall, RefillAfterInstall, false,                  Plain,    asIs,             Always)        \
    FIELD(float,    refillLocationX,    RefillLocationX,    0.0f,                   Plain,    asIs,             Never)         \
    FIELD(float,    refillLocationY,    RefillLocationY,    0.0f,                   Plain,    asIs,             Never)         \
    FIELD(bool,     refillByInterval,   RefillByInterval,   false,                  Plain,    asIs,             Always)        \
    FIELD(int,      preRefillInterval,  PreRefillInterval,  0,                      Plain,    nonNegative,      UnlessVarious) \
    FIELD(int,      postRefillInterval, PostRefillInterval, 0,                      Plain,    nonNegative,      UnlessVarious) \
    FIELD(int,      refillInterval,     RefillInterval,     0,                      Plain,    nonNegative,      UnlessVarious) \
    FIELD(int,      primeActionCount,   PrimeActionCount,   0,                      Plain,    nonNegative,      UnlessVarious) \
    FIELD(int,      preRefillActionCount, PreRefillActionCount, 0,                  Plain,    nonNegative,      UnlessVarious) \
    FIELD(int,      refillActionCount,  RefillActionCount,  0,                      Plain,    nonNegative,      UnlessVarious) \
    FIELD(int,      postRefillActionCount, PostRefillActionCount, 0,                Plain,    nonNegative,      UnlessVarious) \
    OWN(float,      preRefillZ,         setPreRefillZ,      preRefillZChanged)                                             \
    OWN(float,      refillZ,            setRefillZ,         refillZChanged)                                                \
    OWN(float,      postRefillZ,        setPostRefillZ,     postRefillZChanged)                                            \
    OWN(float,      primeZ,             setPrimeZ,          primeZChanged)                                                 \
    FIELD_RO(float, primeCustomZ,       0.0f,                                       primeZChanged,              UnlessVarious) \
    FIELD_RO(float, preRefillCustomZ,   0.0f,                                       preRefillZChanged,          UnlessVarious) \
    FIELD_RO(float, refillCustomZ,      0.0f,                                       refillZChanged,             UnlessVarious) \
    FIELD_RO(float, postRefillCustomZ,  0.0f,                                       postRefillZChanged,         UnlessVarious) \
    OWN(float,      displayPenUpHeight,   setDisplayPenUpHeight,   penUpHeightChanged)                                     \
    OWN(float,      displayPenDownHeight, setDisplayPenDownHeight, drawDepthChanged)                                       \
    OWN(float,      displaySetupHeight,   setDisplaySetupHeight,   setupBlockHeightChanged)                                \
    OWN(float,      displayWaterHeight,   setDisplayWaterHeight,   waterDishZOffsetChanged)                                \
    OWN(float,      displayPaintHeight,   setDisplayPaintHeight,   paintPanZOffsetChanged)                                 \
    OWN(float,      displayPrimeZ,        setDisplayPrimeZ,        primeZChanged)                                          \
    OWN(float,      displayPreRefillZ,    setDisplayPreRefillZ,    preRefillZChanged)                                      \
    OWN(float,      displayRefillZ,       setDisplayRefillZ,       refillZChanged)                                         \
    OWN(float,      displayPostRefillZ,   setDisplayPostRefillZ,   postRefillZChanged)                                     \
    OWN(float,      userCanvasZ,          setUserCanvasZ,          userCanvasZChanged)                                     \
    FIELD_RO(float, machineZMax,        std::numeric_limits<float>::max(),          machineZMaxChanged,         Never)         \
    OWN_RO(bool,    pressureDepthModel, pressureDepthGeometryChanged)                                                      \
    OWN_RO(float,   installBaseZ,       pressureDepthGeometryChanged)                                                      \
    OWN_RO(float,   escapeMargin,       pressureDepthGeometryChanged)                                                      \
    OWN_RO(bool,    zGeometryOverridden, pressureDepthGeometryChanged)                                                     \
    OWN_RO(bool,    effectiveAbsoluteZ, effectiveAbsoluteZChanged)                                                       \
    OWN_RO(bool,    hasRefillAction,    hasRefillActionChanged)                                                            \
    FIELD(bool,     enableMacros,       EnableMacros,       false,                  Plain,    asIs,             Always)        \
    FIELD(int,      refillMode,         RefillMode,         RefillMode::ByDistance, OnChange, asIs,             ByHand)        \
    OWN_RO(bool,    isBrushTool,        isBrushToolChanged)                                                                    \
    OWN_RO(bool,    longZMoveWarning,   longZMoveWarningChanged)                                                           \
    OWN_RO(QString, longZMoveWarningText, longZMoveWarningChanged)                                                         \
    OWN_RO(QVariantMap, zProfileReadout, softTouchdownStateChanged)                                                        \
    OWN_RO(bool,    softTouchdownNoEffect, softTouchdownStateChanged)                                                      \
    OWN_RO(bool,    slowPastContactClamped, softTouchdownStateChanged)                                                     \
    OWN_RO(bool,    softLiftPaperZoneInactive, softTouchdownStateChanged)                                                  \
    OWN_RO(bool,    zCeilingWarning,    zCeilingWarningChanged)                                                            \
    OWN_RO(QString, zCeilingWarningText, zCeilingWarningChanged)

// Every signal of the tool, in declared order. None carries arguments.
#define RV_TOOL_SIGNALS(SIGNAL) \
    SIGNAL(nameChanged)                  SIGNAL(isCustomChanged)              SIGNAL(isEditedChanged)             \
    SIGNAL(toolChanged)                  SIGNAL(toolWidthChanged)             SIGNAL(refillDistChanged)           \
    SIGNAL(hasOffsetChanged)             SIGNAL(toolXOffsetChanged)           SIGNAL(toolYOffsetChanged)          \
    SIGNAL(typeChanged)                  SIGNAL(flowRateChanged)              SIGNAL(xClearanceChanged)           \
    SIGNAL(yClearanceChanged)            SIGNAL(manufacturerChanged)          SIGNAL(dateChanged)                 \
    SIGNAL(versionNumberChanged)         SIGNAL(descriptionChanged)           SIGNAL(positionChanged)             \
    SIGNAL(washDepthChanged)             SIGNAL(paintingModeChanged)          SIGNAL(startActionChanged)          \
    SIGNAL(changeActionChanged)          SIGNAL(holdOnToolchangeChanged)      SIGNAL(primeActionChanged)          \
    SIGNAL(refillActionChanged)          SIGNAL(uniqueIDChanged)              SIGNAL(penUpHeightChanged)          \
    SIGNAL(setupBlockHeightChanged)      SIGNAL(drawDepthChanged)             SIGNAL(zOffsetChanged)              \
    SIGNAL(waterDishZOffsetChanged)      SIGNAL(paintPanZOffsetChanged)       SIGNAL(xyFeedrateChanged)           \
    SIGNAL(zFeedrateChanged)             SIGNAL(xAccelChanged)                SIGNAL(yAccelChanged)               \
    SIGNAL(zAccelChanged)                SIGNAL(autoChangeColorsChanged)      SIGNAL(reInkAfterDistanceChanged)   \
    SIGNAL(reInkPerStrokeChanged)        SIGNAL(preDipInWaterChanged)         SIGNAL(postDipInWaterChanged)       \
    SIGNAL(reInkWithWaterOnlyChanged)    SIGNAL(toolMacroXOffsetChanged)      SIGNAL(toolMacroYOffsetChanged)     \
    SIGNAL(toolMacroZOffsetChanged)      SIGNAL(refillAfterInstallChanged)    SIGNAL(machineZMaxChanged)          \
    SIGNAL(enableLeadInOutChanged)       SIGNAL(leadAngleChanged)             SIGNAL(approachAbovePaperChanged)   \
    SIGNAL(slowPastContactChanged)       SIGNAL(touchdownSpeedChanged)        SIGNAL(enableTwoStageLiftChanged)   \
    SIGNAL(liftApproachHeightChanged)    SIGNAL(liftTouchdownSpeedChanged)    SIGNAL(useCustomRefillChanged)      \
    SIGNAL(preRefillActionChanged)       SIGNAL(postRefillActionChanged)      SIGNAL(refillLocationXChanged)      \
    SIGNAL(refillLocationYChanged)       SIGNAL(refillByIntervalChanged)      SIGNAL(preRefillIntervalChanged)    \
    SIGNAL(postRefillIntervalChanged)    SIGNAL(refillIntervalChanged)        SIGNAL(primeActionCountChanged)     \
    SIGNAL(preRefillActionCountChanged)  SIGNAL(refillActionCountChanged)     SIGNAL(postRefillActionCountChanged) \
    SIGNAL(preRefillZChanged)            SIGNAL(refillZChanged)               SIGNAL(postRefillZChanged)          \
    SIGNAL(primeZChanged)                SIGNAL(primeActionSourceChanged)     SIGNAL(preRefillActionSourceChanged) \
    SIGNAL(refillActionSourceChanged)    SIGNAL(postRefillActionSourceChanged) SIGNAL(colorChanged)               \
    SIGNAL(hasRefillActionChanged)       SIGNAL(enableMacrosChanged)          SIGNAL(userCanvasZChanged)          \
    SIGNAL(refillModeChanged)            SIGNAL(isBrushToolChanged)           SIGNAL(longZMoveWarningChanged)     \
    SIGNAL(softTouchdownStateChanged)    SIGNAL(machineIDChanged)             SIGNAL(pressureDepthGeometryChanged) \
    SIGNAL(zCeilingWarningChanged)       SIGNAL(effectiveAbsoluteZChanged)    SIGNAL(paletteMacroLocationsChanged)
// clang-format on

}  // namespace rv::tools
