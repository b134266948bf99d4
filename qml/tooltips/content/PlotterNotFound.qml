import RivvelVantorUi

// Behind "Plotter not found on your network" in the setup wizard.
RichTooltipContent {
    preferredWidth: 420
    heading: "Plotter Not Found"
    shortText: "Your plotter may have joined the network but <b>can't be seen</b> from this computer."
    paragraphs: [
        "After a reboot the plotter needs up to a minute to join your network and announce itself. Some networks keep devices apart: guest networks, networks with client isolation, or a computer on a different network than the plotter (for example a 5 GHz network while the plotter uses 2.4 GHz).",
        "What to try:",
        "<ol><li>Check that the WiFi name and password you entered are right.</li><li>Keep this computer on the same network as the plotter, not a guest network.</li><li>Select <b>Retry</b>, or enter the plotter's address if your router shows it.</li></ol>",
        "USB always works: select <b>Switch to USB</b> and connect the cable to keep plotting."
    ]
}
