#include <gtest/gtest.h>

#include "app/LogRedaction.h"
#include "rvtest/QtPrinters.h"

namespace {

struct Case
{
    const char *input;
    const char *expected;
};

TEST(LogRedaction, RemovesCredentialsNamesAndPersonalPaths)
{
    const Case cases[] = {
        // Set-parameter command: everything through "V=" stays, and what follows the next "&".
        {"GET /command?commandText=[ESP401]P=112 T=S V=secret pass&PAGEID=7",
            "GET /command?commandText=[ESP401]P=112 T=S V=<redacted>&PAGEID=7"},
        {"GET /command?commandText=%5BESP401%5DP%3D112%20T%3DS%20V%3Dsecret&PAGEID=7",
            "GET /command?commandText=%5BESP401%5DP%3D112%20T%3DS%20V%3D<redacted>&PAGEID=7"},
        {"GET /command?plain=1&commandText=%5bESP401%5dP%3D1%20V%3dx",
            "GET /command?plain=1&commandText=%5bESP401%5dP%3D1%20V%3d<redacted>"},
        {"Error transferring http://10.0.0.5/command?commandText=%5BESP401%5DP=112 T=S V=secret - server "
         "replied",
            "Error transferring http://10.0.0.5/command?commandText=%5BESP401%5DP=112 T=S V=<redacted>"},
        {"GET /command?commandText=[ESP112]plotter-home&PAGEID=2",
            "GET /command?commandText=[ESP112]<redacted>&PAGEID=2"},
        {"GET /command?commandText=%5BESP112%5Dname", "GET /command?commandText=%5BESP112%5D<redacted>"},
        // Serial settings commands, to the end of the line.
        {"$STA/SSID=x", "$STA/SSID=<redacted>"},
        {"$STA/SSID=", "$STA/SSID=<redacted>"},
        {"$STA/Password=hunter 2\nok", "$STA/Password=<redacted>\nok"},
        {"$Hostname=desk\r\n$WiFi/Mode=STA", "$Hostname=<redacted>\r\n$WiFi/Mode=<redacted>"},
        // Reported network and host names need at least one character.
        {"Connected to: net", "Connected to: <redacted>"},
        {"Connected to:", "Connected to:"},
        {"Connected to:\nnext", "Connected to:\nnext"},
        {"Hostname: plotter", "Hostname: <redacted>"},
        // MAC addresses only with colons; a time of day stays.
        {"mac a4:CF:12:0b:33:fe seen", "mac <redacted-mac> seen"},
        {"mac a4-cf-12-0b-33-fe seen", "mac a4-cf-12-0b-33-fe seen"},
        {"at 12:30:45", "at 12:30:45"},
        // Home folders; the file name goes as a whole, its extension stays.
        {"/Users/user1/a b (2).gcode", "~/<redacted>.gcode"},
        {"open \"/Users/jane\"", "open \"~\""},
        {"/home/user1/x.gcode", "~/<redacted>.gcode"},
        {"cd /home/jane; ls", "cd ~; ls"},
        // A home folder only where it begins a path.
        {"/tmp/x/home/.local/share", "/tmp/x/home/.local/share"},
        {"/srv/home/jane/a.svg", "/srv/home/jane/a.svg"},
        {"/Volumes/disk/Users/jane/a.svg", "/Volumes/disk/Users/jane/a.svg"},
        {"opened file:///home/jane/a.svg", "opened file://~/a.svg"},
        {"PATH=/usr/bin:/home/jane/bin", "PATH=/usr/bin:~/bin"},
        {"[\"/home/jane/a.svg\",'/home/bob']", "[\"~/a.svg\",'~']"},
        {"(/home/jane)\n/home/bob/x", "(~)\n~/x"},
        {"C:\\Users\\user1\\x", "%USERPROFILE%\\x"},
        {"d:\\Users\\Jane Doe\\x", "%USERPROFILE% Doe\\x"},
        {"Uploaded my drawing.nc to the card", "<redacted>.nc to the card"},
        {"file part-1.v2.ngc", "<redacted>.ngc"},
        {"name x.gcodes stays", "name x.gcodes stays"},
        {"plain text stays", "plain text stays"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(rv::app::redactLogText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

}  // namespace
