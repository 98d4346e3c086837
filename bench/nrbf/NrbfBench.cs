// The reference side of bench/nrbf/compare: the class library's binary serializer doing the
// round trips of NrbfBench.cpp (serialize the record to memory, deserialize it to a new record)
// in one process, timed with a Stopwatch after a warm-up. Prints one line per record:
//   <name> <nanoseconds per round trip> <iterations> <bytes>
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class SettingScript {
    public bool isMusicSoundOn = true;
    public bool iseffectSoundOn = true;
}

[Serializable]
public class VehicleData {
    public string vehicleName;
    public bool isVehiceUnlocked;
    public int vehiclePrice;
    public int[] specsBarValue;
}

[Serializable]
public class PlayerData {
    public SettingScript settingValues = new SettingScript();
    public int totalCoins;
    public int unlockedLevels;
    public List<VehicleData> vehicles = new List<VehicleData>();
    public bool rateUs;
}

public static class NrbfBench {
    static PlayerData HundredVehicles() {
        var p = new PlayerData();
        for (int i = 0; i < 100; ++i) {
            var v = new VehicleData();
            v.vehicleName = "Car " + i;
            v.isVehiceUnlocked = i % 3 == 0;
            v.vehiclePrice = i * 250 - 1000;
            v.specsBarValue = new int[] {i, i + 1, -i, int.MinValue + i};
            p.vehicles.Add(v);
        }
        p.unlockedLevels = 6;
        return p;
    }

    static void Measure(string name, PlayerData record, double seconds) {
        var formatter = new BinaryFormatter();
        var stream = new MemoryStream();
        long bytes = 0;
        Action roundTrip = () => {
            stream.SetLength(0);
            formatter.Serialize(stream, record);
            bytes = stream.Length;
            stream.Position = 0;
            var back = (PlayerData) formatter.Deserialize(stream);
            if (back.vehicles.Count != record.vehicles.Count) throw new Exception("round trip lost vehicles");
        };
        for (int i = 0; i < 200; ++i) roundTrip();
        long iterations = 0;
        var clock = Stopwatch.StartNew();
        while (clock.Elapsed.TotalSeconds < seconds) {
            for (int i = 0; i < 20; ++i) roundTrip();
            iterations += 20;
        }
        clock.Stop();
        double ns = clock.Elapsed.TotalMilliseconds * 1e6 / iterations;
        Console.WriteLine(name + " " + ns.ToString("F0") + " " + iterations + " " + bytes);
    }

    public static int Main(string[] args) {
        double seconds = args.Length > 0 ? double.Parse(args[0]) : 2.0;
        Measure("vehicles:0", new PlayerData(), seconds);
        Measure("vehicles:100", HundredVehicles(), seconds);
        return 0;
    }
}
