// Reference side of the save-file cross-checks: the save classes as the class library's binary
// serializer sees them, and a driver that writes the test cases and dumps files it reads.
//
//   NrbfReference.exe write CASE FILE   serialize the case's record into FILE
//   NrbfReference.exe write-generic FILE  serialize a graph that uses most record kinds
//   NrbfReference.exe check-generic FILE  deserialize FILE and say whether it is that graph
//   NrbfReference.exe describe CASE     print the case's record in the canonical text form
//   NrbfReference.exe dump FILE         deserialize FILE and print it in the canonical text form
//
// Exit code 0 on success, 1 on any failure (the message goes to stderr).
//
// The assembly is compiled as "CarFactory.Game" with the version of the game library name, so
// its full name matches the library record the game writes. No namespace: the game's classes
// have none.
using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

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

// Types for the generic graph: a value type (written in place), a self-referencing class and an
// enum.
[Serializable]
public struct Point {
    public int x;
    public int y;
}

[Serializable]
public class Node {
    public string label;
    public Node next;
    public Point where;
    public object boxed;
}

public enum Shade { Dark = 3, Light = 7 }

public static class NrbfReference {
    // A graph that makes the serializer use most record kinds: boxed primitives of every type,
    // rectangular and jagged arrays, string and object arrays with nulls, a value type in place,
    // a cycle, system classes (a list, a dictionary) and an enum.
    static object GenericGraph() {
        var node = new Node();
        node.label = "loop";
        node.next = node;
        node.where.x = 4;
        node.where.y = -4;
        node.boxed = Shade.Light;
        var grid = new int[2, 3];
        grid[1, 2] = 12;
        var dictionary = new Dictionary<string, int>();
        dictionary["one"] = 1;
        dictionary["two"] = 2;
        string shared = "shared";
        return new object[] {
            shared, true, (byte) 200, 'Z', '\u00e9', 1.25m, 2.5, (short) -3, 7, -8L, (sbyte) -9,
            1.5f, new TimeSpan(1234), new DateTime(2020, 1, 2, 3, 4, 5, DateTimeKind.Utc),
            (ushort) 10, 11u, 12ul, null, null, null, grid, new int[][] { new int[] {1}, null },
            new string[] { "a", null, shared }, new byte[] { 1, 2, 3 }, new double[] { 0.5 },
            node, new List<string> { "x", null }, dictionary, shared, new object[300],
        };
    }

    static VehicleData Vehicle(string name, bool unlocked, int price, int[] specs) {
        var v = new VehicleData();
        v.vehicleName = name;
        v.isVehiceUnlocked = unlocked;
        v.vehiclePrice = price;
        v.specsBarValue = specs;
        return v;
    }

    // Every case builds its list with Add, so its _version is the number of Add calls, and its
    // capacity is either given or grown by the list itself. Equal strings and arrays are the
    // same instance wherever they appear: the game's writer shares them by value.
    static PlayerData Build(string name) {
        var p = new PlayerData();
        switch (name) {
            case "default":
                break;
            case "no-vehicles":
                p.settingValues.isMusicSoundOn = false;
                p.totalCoins = int.MaxValue;
                p.unlockedLevels = 7;
                p.rateUs = true;
                break;
            case "empty-with-capacity":
                p.vehicles = new List<VehicleData>(8);
                p.unlockedLevels = 2;
                break;
            case "one-in-capacity-4":
                p.vehicles = new List<VehicleData>(4);
                p.vehicles.Add(Vehicle("Roadster", true, 1500, new int[] {3, 5, 2, 4}));
                p.unlockedLevels = 1;
                break;
            case "many": {
                for (int i = 0; i < 100; ++i) {
                    p.vehicles.Add(Vehicle("Car " + i, i % 3 == 0, i * 250 - 1000,
                                           new int[] {i, i + 1, -i, int.MinValue + i}));
                }
                p.totalCoins = int.MinValue;
                p.unlockedLevels = 6;
                break;
            }
            case "missing-parts":
                p.vehicles.Add(Vehicle(null, false, 10, new int[] {1}));
                p.vehicles.Add(Vehicle("Pickup", true, 20, null));
                p.vehicles.Add(Vehicle(null, false, 0, null));
                p.vehicles.Add(Vehicle("Empty specs", false, 0, new int[0]));
                break;
            case "shared-string": {
                string shared = "Twin";
                p.vehicles.Add(Vehicle(shared, false, 1, new int[] {1, 1}));
                p.vehicles.Add(Vehicle(shared, true, 2, new int[] {2, 2}));
                p.vehicles.Add(Vehicle("Other", true, 3, new int[] {3, 3}));
                break;
            }
            case "shared-array": {
                int[] shared = new int[] {9, 8, 7};
                p.vehicles.Add(Vehicle("First", false, 1, shared));
                p.vehicles.Add(Vehicle("Second", false, 2, shared));
                p.vehicles.Add(Vehicle("Third", false, 3, new int[] {1}));
                break;
            }
            case "non-ascii":
                p.vehicles.Add(Vehicle("M\u00fchlenwagen", false, 1, null));
                p.vehicles.Add(Vehicle("\u8eca", false, 2, null));
                p.vehicles.Add(Vehicle("\U0001F697 Rennwagen", false, 3, null));
                p.vehicles.Add(Vehicle("", false, 4, null));
                break;
            case "null-run-256":
                p.vehicles = new List<VehicleData>(300);
                p.vehicles.Add(Vehicle("Lonely", false, 5, new int[] {5}));
                break;
            case "null-run-255":
                p.vehicles = new List<VehicleData>(256);
                p.vehicles.Add(Vehicle("Lonely", false, 5, new int[] { 5 }));
                break;
            case "null-entries":
                p.vehicles.Add(Vehicle("Before", true, 1, new int[] {1}));
                p.vehicles.Add(null);
                p.vehicles.Add(null);
                p.vehicles.Add(Vehicle("After", false, 2, null));
                p.vehicles.Add(null);
                break;
            case "null-first":
                p.vehicles.Add(null);
                p.vehicles.Add(Vehicle("Second", false, 3, new int[] {3}));
                break;
            case "long-name":
                p.vehicles.Add(Vehicle(new string('x', 200) + new string('y', 20000), false, 0, null));
                break;
            default:
                throw new ArgumentException("unknown case '" + name + "'");
        }
        return p;
    }

    // Compares a graph read back with GenericGraph(): values, element by element, and the
    // sharing that matters (the cycle, the shared string). Returns null when equal.
    static string CompareGeneric(object[] read) {
        object[] expected = (object[]) GenericGraph();
        if (read.Length != expected.Length) return "length " + read.Length;
        for (int i = 0; i < expected.Length; ++i) {
            string difference = CompareValue(expected[i], read[i]);
            if (difference != null) return "element " + i + ": " + difference;
        }
        if (!object.ReferenceEquals(read[0], read[28])) return "the shared string is not shared";
        var node = (Node) read[25];
        if (!object.ReferenceEquals(node.next, node)) return "the cycle is broken";
        return null;
    }

    static string CompareValue(object expected, object read) {
        if (expected == null || read == null) return expected == read ? null : "null differs";
        if (expected.GetType() != read.GetType()) return "type " + read.GetType();
        if (expected is Array) {
            var a = (Array) expected;
            var b = (Array) read;
            if (a.Rank != b.Rank || a.Length != b.Length) return "shape differs";
            var ea = a.GetEnumerator();
            var eb = b.GetEnumerator();
            while (ea.MoveNext() && eb.MoveNext()) {
                string difference = CompareValue(ea.Current, eb.Current);
                if (difference != null) return difference;
            }
            return null;
        }
        if (expected is Node) {
            var a = (Node) expected;
            var b = (Node) read;
            if (a.label != b.label || !a.where.Equals(b.where) || !a.boxed.Equals(b.boxed)) return "node differs";
            return null;
        }
        if (expected is List<string>) {
            var a = (List<string>) expected;
            var b = (List<string>) read;
            if (a.Count != b.Count) return "list size";
            for (int i = 0; i < a.Count; ++i) if (a[i] != b[i]) return "list item " + i;
            return null;
        }
        if (expected is Dictionary<string, int>) {
            var a = (Dictionary<string, int>) expected;
            var b = (Dictionary<string, int>) read;
            if (a.Count != b.Count) return "dictionary size";
            foreach (var pair in a) {
                int value;
                if (!b.TryGetValue(pair.Key, out value) || value != pair.Value) return "dictionary key " + pair.Key;
            }
            return null;
        }
        if (expected is DateTime) {
            var a = (DateTime) expected;
            var b = (DateTime) read;
            return a == b && a.Kind == b.Kind ? null : "DateTime " + b;
        }
        return expected.Equals(read) ? null : "value " + read;
    }

    static string Hex(string text) {
        var bytes = Encoding.UTF8.GetBytes(text);
        var b = new StringBuilder("hex:");
        foreach (byte x in bytes) b.Append(x.ToString("x2"));
        return b.ToString();
    }

    static string Bool(bool b) { return b ? "1" : "0"; }

    // The canonical text form; the C++ tests print records the same way.
    static string Describe(PlayerData p) {
        var b = new StringBuilder();
        b.Append("isMusicSoundOn ").Append(Bool(p.settingValues.isMusicSoundOn)).Append('\n');
        b.Append("iseffectSoundOn ").Append(Bool(p.settingValues.iseffectSoundOn)).Append('\n');
        b.Append("totalCoins ").Append(p.totalCoins).Append('\n');
        b.Append("unlockedLevels ").Append(p.unlockedLevels).Append('\n');
        b.Append("rateUs ").Append(Bool(p.rateUs)).Append('\n');
        FieldInfo version = typeof(List<VehicleData>).GetField(
            "_version", BindingFlags.NonPublic | BindingFlags.Instance);
        b.Append("vehicles size ").Append(p.vehicles.Count)
            .Append(" capacity ").Append(p.vehicles.Capacity)
            .Append(" version ").Append(version.GetValue(p.vehicles)).Append('\n');
        for (int i = 0; i < p.vehicles.Count; ++i) {
            VehicleData v = p.vehicles[i];
            if (v == null) {
                b.Append("vehicle ").Append(i).Append(" null\n");
                continue;
            }
            b.Append("vehicle ").Append(i)
                .Append(" name ").Append(v.vehicleName == null ? "null" : Hex(v.vehicleName))
                .Append(" unlocked ").Append(Bool(v.isVehiceUnlocked))
                .Append(" price ").Append(v.vehiclePrice)
                .Append(" specs ");
            if (v.specsBarValue == null) {
                b.Append("null");
            } else {
                b.Append('[');
                for (int k = 0; k < v.specsBarValue.Length; ++k) {
                    if (k > 0) b.Append(',');
                    b.Append(v.specsBarValue[k]);
                }
                b.Append(']');
            }
            b.Append('\n');
        }
        return b.ToString();
    }

    public static int Main(string[] args) {
        try {
            var formatter = new BinaryFormatter();
            var stdout = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
            if (args.Length == 3 && args[0] == "write") {
                PlayerData p = Build(args[1]);
                using (var stream = File.Create(args[2])) formatter.Serialize(stream, p);
            } else if (args.Length == 2 && args[0] == "write-generic") {
                using (var stream = File.Create(args[1])) formatter.Serialize(stream, GenericGraph());
            } else if (args.Length == 2 && args[0] == "check-generic") {
                object root;
                using (var stream = File.OpenRead(args[1])) root = formatter.Deserialize(stream);
                string difference = CompareGeneric((object[]) root);
                stdout.Write(difference == null ? "same\n" : "different: " + difference + "\n");
            } else if (args.Length == 2 && args[0] == "describe") {
                stdout.Write(Describe(Build(args[1])));
            } else if (args.Length == 2 && args[0] == "dump") {
                object root;
                using (var stream = File.OpenRead(args[1])) root = formatter.Deserialize(stream);
                stdout.Write(Describe((PlayerData)root));
            } else {
                Console.Error.WriteLine("usage: write CASE FILE | write-generic FILE | check-generic FILE | describe CASE | dump FILE");
                return 1;
            }
            stdout.Flush();
            return 0;
        } catch (Exception e) {
            Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
            return 1;
        }
    }
}
