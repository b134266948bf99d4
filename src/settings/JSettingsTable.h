#pragma once

// The one table of the stored settings of JSettings. Everything per property
// is generated from it: the Q_PROPERTY lines, getters, setters and change
// signals (JSettings.h), the key strings, the plain reader and writer bodies
// and resetAll (JSettings.cpp). moc runs the preprocessor over JSettings.h and
// expands this list itself, so no generated file is needed;
// tests/settings/JSettingsTableTest.cpp checks the resulting meta-object
// against the key table written out by hand.
//
// Columns: type, property, setter, key (below "v0/"), value read when the key
// is absent, what resetAll does (Default writes the default, Value writes the
// next column, Kept leaves the key alone, Removed deletes it), reset value,
// behaviour:
//   Plain    stored and signalled only when the value changed
//   Render   Plain, then renderSettingChanged()
//   NotSlot  Plain, but the setter is a WRITE accessor and no slot
//   ArgT     Plain, its change signal names its argument "t"
//   FileUrl  Plain, the URL made a local-file URL first
//   OwnRead  Plain setter, reader written by hand
//   OwnWrite plain reader, setter written by hand
//   Own      reader and setter written by hand
//
// Rows run in the order resetAll writes them (the order matters: penLift is
// only accepted above zEngage, setXYFeedrate rewrites the x and y feeds);
// the keys resetAll keeps follow at the end.

// clang-format off
#define RV_JSETTINGS_PROPERTIES(X) \
    /* view, queue, connection and panel state */ \
    X(bool,    unitsInMM,                 setUnitsInMM,                 "view/unitsIsInMM",                 false,                        Default, {},    Plain) \
    X(bool,    showPreviewGrid,           setShowPreviewGrid,           "view/showPreviewGrid",             true,                         Default, {},    Plain) \
    X(QString, paperBackgroundColor,      setPaperBackgroundColor,      "view/paperBackgroundColor",        QStringLiteral("#FFFFFF"),    Default, {},    Plain) \
    X(bool,    showPreviewAxes,           setShowPreviewAxes,           "view/showPreviewAxes",             true,                         Default, {},    Plain) \
    X(bool,    showPreviewRuler,          setShowPreviewRuler,          "view/showPreviewRuler",            true,                         Default, {},    Plain) \
    X(bool,    showPlotter,               setShowPlotter,               "view/showPlotter",                 true,                         Default, {},    Plain) \
    X(bool,    neatenMultipagePile,       setNeatenMultipagePile,       "view/neatenMultipagePile",         false,                        Default, {},    Plain) \
    X(bool,    showControl,               setShowControl,               "view/showControl",                 false,                        Default, {},    Plain) \
    X(bool,    showWebInterface,          setShowWebInterface,          "view/showWebInterface",            false,                        Default, {},    Plain) \
    X(bool,    queuePregenerate,          setQueuePregenerate,          "vantor/queuePregenerate",          true,                         Default, {},    Plain) \
    X(bool,    vantorQueueAutoProcess,    setVantorQueueAutoProcess,    "vantor/autoProcess",               false,                        Default, {},    Plain) \
    X(bool,    vantorQueueAutoStartPlot,  setVantorQueueAutoStartPlot,  "vantor/autoStartPlot",             false,                        Default, {},    Plain) \
    X(bool,    autoConnectUsb,            setAutoConnectUsb,            "networking/autoConnectUsb",        true,                         Default, {},    Plain) \
    X(int,     uiScalePercent,            setUiScalePercent,            "view/uiScalePercent",              100,                          Default, {},    Own) \
    X(bool,    cardPaperOpen,             setCardPaperOpen,             "view/cardPaperOpen",               false,                        Default, {},    Plain) \
    X(bool,    cardArtworkOpen,           setCardArtworkOpen,           "view/cardArtworkOpen",             false,                        Default, {},    Plain) \
    X(bool,    cardToolsOpen,             setCardToolsOpen,             "view/cardToolsOpen",               false,                        Default, {},    Plain) \
    X(QString, preparePanelCurrentTab,    setPreparePanelCurrentTab,    "view/preparePanelCurrentTab",      QStringLiteral("setup"),      Default, {},    Plain) \
    X(QString, controlPanelCurrentTab,    setControlPanelCurrentTab,    "view/controlPanelCurrentTab",      QStringLiteral("machine"),    Default, {},    OwnRead) \
    /* text */ \
    X(bool,    textRenderingEnabled,      setTextRenderingEnabled,      "text/renderingEnabled",            true,                         Default, {},    Plain) \
    X(QString, textFontSelection,         setTextFontSelection,         "text/fontSelection",               QString(),                    Default, {},    Plain) \
    X(float,   textDefaultFontSize,       setTextDefaultFontSize,       "text/defaultFontSize",             24.0f,                        Default, {},    Plain) \
    X(QString, textAdditionalFontsPath,   setTextAdditionalFontsPath,   "text/additionalFontsPath",         QString(),                    Default, {},    Plain) \
    X(QString, textCsvFilePath,           setTextCsvFilePath,           "text/csvFilePath",                 QString(),                    Default, {},    Plain) \
    X(bool,    textDataMergeEnabled,      setTextDataMergeEnabled,      "text/dataMergeEnabled",            false,                        Default, {},    Plain) \
    X(bool,    textStripWhitespace,       setTextStripWhitespace,       "text/stripWhitespace",             true,                         Default, {},    Plain) \
    X(bool,    textPreviewMerge,          setTextPreviewMerge,          "text/previewMerge",                false,                        Default, {},    Plain) \
    X(int,     textDataRowStart,          setTextDataRowStart,          "text/dataRowStart",                1,                            Default, {},    OwnWrite) \
    X(int,     textDataRowEnd,            setTextDataRowEnd,            "text/dataRowEnd",                  1,                            Default, {},    OwnWrite) \
    X(int,     csvPreviewPanelWidth,      setCsvPreviewPanelWidth,      "view/csvPreviewPanelWidth",        900,                          Default, {},    Plain) \
    X(bool,    csvPreviewCardOpen,        setCsvPreviewCardOpen,        "view/csvPreviewCardOpen",          false,                        Default, {},    Plain) \
    X(bool,    csvPreviewPanelExpanded,   setCsvPreviewPanelExpanded,   "view/csvPreviewPanelExpanded",     false,                        Default, {},    Plain) \
    X(bool,    textDefectsEnabled,        setTextDefectsEnabled,        "text/defectsEnabled",              false,                        Default, {},    Plain) \
    X(int,     textDefectLeading,         setTextDefectLeading,         "text/defectLeading",               20,                           Default, {},    OwnWrite) \
    X(int,     textDefectBaseline,        setTextDefectBaseline,        "text/defectBaseline",              20,                           Default, {},    OwnWrite) \
    X(int,     textDefectIndent,          setTextDefectIndent,          "text/defectIndent",                20,                           Default, {},    OwnWrite) \
    X(int,     textDefectKerning,         setTextDefectKerning,         "text/defectKerning",               20,                           Default, {},    OwnWrite) \
    X(int,     textDefectLetterSize,      setTextDefectLetterSize,      "text/defectLetterSize",            20,                           Default, {},    OwnWrite) \
    X(int,     textDefectScrunch,         setTextDefectScrunch,         "text/defectScrunch",               20,                           Default, {},    OwnWrite) \
    X(int,     textLetterSpacing,         setTextLetterSpacing,         "text/letterSpacing",               100,                          Default, {},    Plain) \
    X(int,     textWordSpacing,           setTextWordSpacing,           "text/wordSpacing",                 100,                          Default, {},    Plain) \
    X(int,     textOverflow,              setTextOverflow,              "text/overflow",                    0,                            Default, {},    Plain) \
    X(bool,    cardTextFontOpen,          setCardTextFontOpen,          "view/cardTextFontOpen",            true,                         Default, {},    Plain) \
    X(bool,    cardTextMergeOpen,         setCardTextMergeOpen,         "view/cardTextMergeOpen",           false,                        Default, {},    Plain) \
    X(bool,    cardTextDefectsOpen,       setCardTextDefectsOpen,       "view/cardTextDefectsOpen",         false,                        Default, {},    Plain) \
    X(bool,    textDefectsDetailOpen,     setTextDefectsDetailOpen,     "view/textDefectsDetailOpen",       false,                        Default, {},    Plain) \
    X(bool,    cardTextSignatureOpen,     setCardTextSignatureOpen,     "view/cardTextSignatureOpen",       false,                        Default, {},    Plain) \
    X(bool,    cardTextSpacingOpen,       setCardTextSpacingOpen,       "view/cardTextSpacingOpen",         false,                        Default, {},    Plain) \
    X(QString, textPanelCurrentTab,       setTextPanelCurrentTab,       "view/textPanelCurrentTab",         QStringLiteral("text"),       Default, {},    Plain) \
    /* tools, and the handwriting machine's optional overrides */ \
    X(bool,    autoAssignOnToolsetChange, setAutoAssignOnToolsetChange, "autoAssignOnToolsetChange",        false,                        Default, {},    Plain) \
    X(bool,    alwaysDiscardToolChanges,  setAlwaysDiscardToolChanges,  "view/alwaysDiscardToolChanges",    false,                        Default, {},    Plain) \
    X(bool,    enableAbsoluteZPositions,  setEnableAbsoluteZPositions,  "view/enableAbsoluteZPositions",    false,                        Default, {},    Plain) \
    X(float,   sv85InstallBaseZOverride,  setSv85InstallBaseZOverride,  "machine/sv85InstallBaseZOverride", JSettings::kNoOverride,       Removed, {},    Own) \
    X(float,   sv85EscapeMarginOverride,  setSv85EscapeMarginOverride,  "machine/sv85EscapeMarginOverride", JSettings::kNoOverride,       Removed, {},    Own) \
    /* placement of the artwork */ \
    X(bool,    enableAdvancedMode,        setEnableAdvancedMode,        "view/enableAdvancedMode",          false,                        Default, {},    Plain) \
    X(bool,    skipToolsetSaveConfirmation, setSkipToolsetSaveConfirmation, "view/skipToolsetSaveConfirmation", false,                  Default, {},    Plain) \
    X(bool,    useSavedToolsetInPrepare,  setUseSavedToolsetInPrepare,  "view/useSavedToolsetInPrepare",    false,                        Default, {},    Plain) \
    X(bool,    offerPlotAfterUpload,      setOfferPlotAfterUpload,      "networking/offerPlotAfterUpload",  true,                         Default, {},    Plain) \
    X(bool,    skipPictorineLoadConfirmation, setSkipPictorineLoadConfirmation, "view/skipPictorineLoadConfirmation", false,            Default, {},    Plain) \
    X(bool,    scaleToMaterial,           setScaleToMaterial,           "scaleToMaterial",                  false,                        Default, {},    Render) \
    X(bool,    centerOnMaterial,          setCenterOnMaterial,          "centerOnMaterial",                 false,                        Default, {},    Render) \
    X(bool,    centerToPage,              setCenterToPage,              "centerToPage",                     false,                        Default, {},    Plain) \
    X(int,     illustratorDpiMode,        setIllustratorDpiMode,        "view/illustratorDpiMode",          0,                            Default, {},    Plain) \
    X(float,   svgScale,                  setSvgScale,                  "svgScale",                         1.0f,                         Default, {},    Render) \
    X(float,   svgXoffset,                setSvgXoffset,                "svgXoffset",                       0.0f,                         Default, {},    Render) \
    X(float,   svgYoffset,                setSvgYoffset,                "svgYoffset",                       0.0f,                         Default, {},    Render) \
    X(float,   paletteXoffset,            setPaletteXoffset,            "paletteXoffset",                   0.0f,                         Default, {},    Plain) \
    X(float,   paletteYoffset,            setPaletteYoffset,            "paletteYoffset",                   0.0f,                         Default, {},    Plain) \
    X(bool,    autoScaleAlsoCenters,      setAutoScaleAlsoCenters,      "autoScaleAlsoCenters",             false,                        Default, {},    Plain) \
    X(bool,    useDocumentBounds,         setUseDocumentBounds,         "useDocumentBounds",                false,                        Default, {},    Plain) \
    X(int,     mergeBatchNamingMode,      setMergeBatchNamingMode,      "mergeBatchNamingMode",             0,                            Default, {},    Plain) \
    X(bool,    addPaletteToPaper,         setAddPaletteToPaper,         "addPaletteToPaper",                true,                         Default, {},    Plain) \
    X(int,     svgRotation,               setSvgRotation,               "svgRotation",                      0,                            Default, {},    OwnWrite) \
    X(float,   xMargin,                   setXMargin,                   "xMargin",                          0.0f,                         Default, {},    Render) \
    X(float,   yMargin,                   setYMargin,                   "yMargin",                          0.0f,                         Default, {},    Render) \
    X(float,   xMarginRight,              setXMarginRight,              "xMarginRight",                     0.0f,                         Default, {},    Render) \
    X(float,   yMarginBottom,             setYMarginBottom,             "yMarginBottom",                    0.0f,                         Default, {},    Render) \
    X(float,   xMaterialOffset,           setXMaterialOffset,           "xMaterialOffset",                  0.0f,                         Default, {},    Plain) \
    X(float,   yMaterialOffset,           setYMaterialOffset,           "yMaterialOffset",                  0.0f,                         Default, {},    Plain) \
    /* heights and paper */ \
    X(float,   refillDistance,            setRefillDistance,            "refillDistance",                   600000.0f,                    Default, {},    Plain) \
    X(float,   zEngage,                   setZEngage,                   "zEngage",                          0.0f,                         Default, {},    OwnWrite) \
    X(float,   penLift,                   setPenLift,                   "penLift",                          5.5f,                         Default, {},    OwnWrite) \
    X(float,   zInstall,                  setZInstall,                  "zInstall",                         5.5f,                         Default, {},    Plain) \
    X(float,   zPenUpOverPaper,           setZPenUpOverPaper,           "zPenUpOverPaper",                  3.5f,                         Default, {},    Plain) \
    X(float,   zBlockHeight,              setZBlockHeight,              "zBlockHeight",                     3.5f,                         Default, {},    Plain) \
    X(float,   zPenDown,                  setZPenDown,                  "zPenDown",                         2.0f,                         Default, {},    Plain) \
    X(float,   zOffset,                   setZOffset,                   "zOffset",                          0.0f,                         Default, {},    Plain) \
    X(float,   paperXmax,                 setPaperXmax,                 "paperXmax",                        457.2f,                       Default, {},    Plain) \
    X(float,   paperYmax,                 setPaperYmax,                 "paperYmax",                        609.6f,                       Default, {},    Plain) \
    X(float,   paperXmin,                 setPaperXmin,                 "paperXmin",                        10.0f,                        Default, {},    Plain) \
    X(float,   paperYmin,                 setPaperYmin,                 "paperYmin",                        10.0f,                        Default, {},    Plain) \
    X(float,   paperXuser,                setPaperXuser,                "paperXuser",                       457.2f,                       Default, {},    Plain) \
    X(float,   paperYuser,                setPaperYuser,                "paperYuser",                       609.6f,                       Default, {},    Plain) \
    /* generation */ \
    X(int,     quality,                   setQuality,                   "quality",                          0,                            Default, {},    Plain) \
    X(float,   precision,                 setPrecision,                 "precision",                        0.05f,                        Default, {},    Plain) \
    X(bool,    splitColorFiles,           setSplitColorFiles,           "splitColorFiles",                  false,                        Default, {},    Plain) \
    X(bool,    scaleContentsToDoc,        setScaleContentsToDoc,        "scaleContentsToDoc",               false,                        Default, {},    Plain) \
    X(bool,    useToolOffsets,            setUseToolOffsets,            "useToolOffsets",                   false,                        Default, {},    Plain) \
    X(int,     pathReorderMode,           setPathReorderMode,           "pathReorderMode",                  1,                            Value,   0,     OwnRead) \
    X(bool,    groupByColor,              setGroupByColor,              "groupByColor",                     false,                        Value,   true,  Plain) \
    X(bool,    allowMulticolor,           setAllowMulticolor,           "allowMulticolor",                  true,                         Default, {},    Plain) \
    X(bool,    penDebounce,               setPenDebounce,               "penDebounce",                      false,                        Default, {},    OwnRead) \
    X(int,     numPens,                   setNumPens,                   "numPens",                          6,                            Default, {},    Plain) \
    X(bool,    sortByY,                   setSortByY,                   "sortByY",                          false,                        Default, {},    Plain) \
    X(bool,    useCurves,                 setUseCurves,                 "useCurves",                        true,                         Default, {},    Plain) \
    X(bool,    splitCommands,             setSplitCommands,             "splitCommands",                    false,                        Default, {},    Plain) \
    X(bool,    keepOrientation,           setKeepOrientation,           "keepOrientation",                  false,                        Default, {},    Plain) \
    X(bool,    noRapids,                  setNoRapids,                  "noRapids",                         true,                         Default, {},    Plain) \
    X(bool,    noRapidsZ,                 setNoRapidsZ,                 "noRapidsZ",                        true,                         Default, {},    Plain) \
    X(bool,    paperIndexingEnabled,      setPaperIndexingEnabled,      "paperIndexingEnabled",             false,                        Default, {},    Plain) \
    X(bool,    endOfJobEject,             setEndOfJobEject,             "endOfJobEject",                    false,                        Default, {},    NotSlot) \
    X(bool,    toolChangePauseBeforeInstall, setToolChangePauseBeforeInstall, "toolChangePauseBeforeInstall", false,                      Default, {},    NotSlot) \
    X(bool,    linkMargins,               setLinkMargins,               "linkMargins",                      false,                        Default, {},    Plain) \
    /* motion */ \
    X(int,     xFeedrate,                 setXFeedrate,                 "xFeedrate",                        8000,                         Default, {},    Plain) \
    X(int,     yFeedrate,                 setYFeedrate,                 "yFeedrate",                        8000,                         Default, {},    Plain) \
    X(int,     xyFeedrate,                setXYFeedrate,                "xyFeedrate",                       8000,                         Default, {},    OwnWrite) \
    X(int,     zFeedrate,                 setZFeedrate,                 "zFeedrate",                        10000,                        Default, {},    Plain) \
    X(int,     xAccel,                    setXAccel,                    "xAccel",                           2000,                         Default, {},    OwnWrite) \
    X(int,     yAccel,                    setYAccel,                    "yAccel",                           2000,                         Default, {},    OwnWrite) \
    /* Wi-Fi plotter and pens */ \
    X(QString, plotterIP,                 setPlotterIP,                 "plotterIP",                        QStringLiteral("0.0.0.0"),    Default, {},    OwnWrite) \
    X(QString, plotterHostname,           setPlotterHostname,           "plotterHostname",                  QString(),                    Default, {},    Plain) \
    X(QString, plotterName,               setPlotterName,               "plotterName",                      QString(),                    Default, {},    Plain) \
    X(QString, setupWifiSsid,             setSetupWifiSsid,             "setupWifiSsid",                    QString(),                    Default, {},    Plain) \
    X(QString, dismissedFwVersion,        setDismissedFwVersion,        "firmware/dismissedFwVersion",      QString(),                    Default, {},    Plain) \
    X(QString, pen1Color,                 setPen1Color,                 "pen1Color",                        QStringLiteral("#888888"),    Default, {},    Plain) \
    X(QString, pen2Color,                 setPen2Color,                 "pen2Color",                        QStringLiteral("#888888"),    Default, {},    Plain) \
    X(QString, pen3Color,                 setPen3Color,                 "pen3Color",                        QStringLiteral("#888888"),    Default, {},    Plain) \
    X(QString, pen4Color,                 setPen4Color,                 "pen4Color",                        QStringLiteral("#888888"),    Default, {},    Plain) \
    X(QString, pen5Color,                 setPen5Color,                 "pen5Color",                        QStringLiteral("#888888"),    Default, {},    Plain) \
    X(QString, pen6Color,                 setPen6Color,                 "pen6Color",                        QStringLiteral("#888888"),    Default, {},    Plain) \
    /* start-up, help and plot-object output */ \
    X(bool,    showSplashScreen,          setShowSplashScreen,          "view/showSplashScreen",            true,                         Default, {},    Plain) \
    X(bool,    skipSplashScreen,          setSkipSplashScreen,          "view/skipSplashScreen",            false,                        Default, {},    Plain) \
    X(bool,    showBuildFlavorIndicator,  setShowBuildFlavorIndicator,  "view/showBuildFlavorIndicator",    true,                         Default, {},    OwnRead) \
    X(bool,    showTooltips,              setShowTooltips,              "view/showTooltips",                true,                         Default, {},    OwnRead) \
    X(bool,    skipMixedFileSizesWarning, setSkipMixedFileSizesWarning, "view/skipMixedFileSizesWarning",   false,                        Default, {},    Plain) \
    X(bool,    plobOutputEnabled,         setPlobOutputEnabled,         "plob/outputEnabled",               false,                        Default, {},    Plain) \
    X(int,     plobTargetModel,           setPlobTargetModel,           "plob/targetModel",                 8,                            Default, {},    Plain) \
    X(bool,    plobAutoRotate,            setPlobAutoRotate,            "plob/autoRotate",                  true,                         Default, {},    Plain) \
    /* kept by resetAll */ \
    X(bool,    showEggPreview3D,          setShowEggPreview3D,          "view/showEggPreview3D",            false,                        Kept,    {},    Plain) \
    X(QString, eggPreviewShape,           setEggPreviewShape,           "view/eggPreviewShape",             QStringLiteral("sphere"),     Kept,    {},    Plain) \
    X(bool,    shownControlWarning,       setShownControlWarning,       "view/shownControlWarning",         false,                        Kept,    {},    Plain) \
    X(QUrl,    importFilesDialogPath,     setImportFilesDialogPath,     "view/importFilesDialogPath",       JSettings::documentsFolderUrl(), Kept,    {},    FileUrl)  \
    X(QUrl,    exportFilesDialogPath,     setExportFilesDialogPath,     "view/exportFilesDialogPath",       JSettings::documentsFolderUrl(), Kept,    {},    FileUrl)  \
    X(QUrl,    pictorineExportPath,       setPictorineExportPath,       "view/pictorineExportPath",         QUrl(),                       Kept,    {},    FileUrl)  \
    X(bool,    cardSamplesOpen,           setCardSamplesOpen,           "view/cardSamplesOpen",             true,                         Kept,    {},    Plain) \
    X(QRect,   templateEditorGeometry,    setTemplateEditorGeometry,    "view/templateEditorGeometry",      QRect(),                      Kept,    {},    Plain) \
    X(int,     templateAlignReference,    setTemplateAlignReference,    "view/templateAlignReference",      0,                            Kept,    {},    Plain) \
    X(bool,    controlPanelCardExpanded,  setControlPanelCardExpanded,  "view/controlPanelCardExpanded",    true,                         Kept,    {},    Plain) \
    X(bool,    skipImageOpenConfirmation, setSkipImageOpenConfirmation, "view/skipImageOpenConfirmation",   false,                        Kept,    {},    Plain) \
    X(bool,    skipCsvOpenConfirmation,   setSkipCsvOpenConfirmation,   "view/skipCsvOpenConfirmation",     false,                        Kept,    {},    Plain) \
    X(bool,    autoSwitchToTextTabOnOpen, setAutoSwitchToTextTabOnOpen, "view/autoSwitchToTextTabOnOpen",   true,                         Kept,    {},    Plain) \
    X(int,     textBreakPolicy,           setTextBreakPolicy,           "text/breakPolicy",                 0,                            Kept,    {},    Plain) \
    X(QString, signaturePath,             setSignaturePath,             "text/signaturePath",               QString(),                    Kept,    {},    OwnWrite) \
    X(float,   signatureScale,            setSignatureScale,            "text/signatureScale",              1.5f,                         Kept,    {},    Plain) \
    X(bool,    autoRecoverUnresponsiveMachine, setAutoRecoverUnresponsiveMachine, "networking/autoRecoverUnresponsiveMachine", false,     Kept,    {},    Plain) \
    X(bool,    verifyUploadChecksum,      setVerifyUploadChecksum,      "networking/verifyUploadChecksum",  false,                        Kept,    {},    Plain) \
    X(bool,    skipSdDeleteConfirmation,  setSkipSdDeleteConfirmation,  "networking/skipSdDeleteConfirmation", false,                     Kept,    {},    NotSlot) \
    X(bool,    includeSupportInfo,        setIncludeSupportInfo,        "diagnostics/includeSupportInfo",   true,                         Kept,    {},    Plain) \
    X(int,     fileListSortMode,          setFileListSortMode,          "sd/fileListSortMode",              0,                            Kept,    {},    Plain) \
    X(bool,    showPlottedFiles,          setShowPlottedFiles,          "sd/showPlottedFiles",              true,                         Kept,    {},    Plain) \
    X(bool,    shownFirmwareUpdateNotice, setShownFirmwareUpdateNotice, "firmware/shownFirmwareUpdateNotice", false,                     Kept,    {},    Plain) \
    X(int,     preferredUploadTransport,  setPreferredUploadTransport,  "upload/preferredTransport",        0,                            Kept,    {},    ArgT) \
    X(bool,    fallbackHintShown,         setFallbackHintShown,         "upload/fallbackHintShown",         false,                        Kept,    {},    Plain) \
    X(QString, discoveryHostnamePrefix,   setDiscoveryHostnamePrefix,   "networking/discoveryHostnamePrefix", QStringLiteral("tovera"),   Kept,    {},    Plain) \
    /* where the setup wizard sends a plotter whose firmware is too old */ \
    X(QString, firmwareUpdatePageUrl,     setFirmwareUpdatePageUrl,     "firmware/updatePageUrl",           QStringLiteral("https://www.rivvel.com/support/firmware-update"), Kept, {}, Plain) \
    X(float,   paperX,                    setPaperX,                    "paperX",                           457.2f,                       Kept,    {},    Render) \
    X(float,   paperY,                    setPaperY,                    "paperY",                           609.6f,                       Kept,    {},    Render) \
    X(int,     machineSelection,          setMachineSelection,          "machineSelection",                 3,                            Kept,    {},    Plain) \
    X(bool,    connectNearbyEnds,         setConnectNearbyEnds,         "connectNearbyEnds",                true,                         Kept,    {},    Plain) \
    X(bool,    randomizeClosedStarts,     setRandomizeClosedStarts,     "randomizeClosedStarts",            false,                        Kept,    {},    Plain) \
    X(bool,    hiddenLineRemoval,         setHiddenLineRemoval,         "hiddenLineRemoval",                false,                        Kept,    {},    Plain) \
    X(int,     parkHeightSource,          setParkHeightSource,          "parkHeightSource",                 0,                            Kept,    {},    Plain)
// clang-format on
