#pragma once

#include <memory>
#include <span>

#include "settings/PlotterConfig.h"

namespace rv::settings {

// One class per machine model; each constructor only stores that model's values
// over the plain description. Made through createPlotterConfig.

class Canvero1824_Config : public PlotterConfig
{
public:
    Canvero1824_Config();
    ~Canvero1824_Config() override;
};

class Canvero2436_Config : public PlotterConfig
{
public:
    Canvero2436_Config();
    ~Canvero2436_Config() override;
};

// The Canvero Vistara keeps the class name of its 24 × 72 inch frame.
class Canvero2472_Config : public PlotterConfig
{
public:
    Canvero2472_Config();
    ~Canvero2472_Config() override;
};

class Ovoline_Config : public PlotterConfig
{
public:
    Ovoline_Config();
    ~Ovoline_Config() override;
};

class Flaskette_Config : public PlotterConfig
{
public:
    Flaskette_Config();
    ~Flaskette_Config() override;
};

class Generic_Config : public PlotterConfig
{
public:
    Generic_Config();
    ~Generic_Config() override;
};

class Kestra12_Config : public PlotterConfig
{
public:
    Kestra12_Config();
    ~Kestra12_Config() override;
};

class Scriveno85_Config : public PlotterConfig
{
public:
    Scriveno85_Config();
    ~Scriveno85_Config() override;
};

class Sextine_Config : public PlotterConfig
{
public:
    Sextine_Config();
    ~Sextine_Config() override;
};

class Torvin_Config : public PlotterConfig
{
public:
    Torvin_Config();
    ~Torvin_Config() override;
};

class Aquellon_Config : public PlotterConfig
{
public:
    Aquellon_Config();
    ~Aquellon_Config() override;
};

class Umbrine_Config : public PlotterConfig
{
public:
    Umbrine_Config();
    ~Umbrine_Config() override;
};

// One model of the catalogue and the maker of its description.
struct MachineModel
{
    MachineID id;
    std::shared_ptr<PlotterConfig> (*make)();
};

// Every model, in the order the machine selector lists them.
std::span<const MachineModel> machineModels();

}  // namespace rv::settings
