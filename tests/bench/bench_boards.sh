# The boards of the lab benchmarks, as nvcp-sim device sections on standard output:
#
#   source bench_boards.sh; bench_boards N SILENT LATE PREFIX >devices.ini
#
# N boards, half on each of the lab's two subnets (PREFIX 24 or 22, see discovery_bench.sh),
# SILENT of them answering only the discovery, LATE of them answering 300 ms late.
bench_boards() {
    local devices=$1 silent=$2 late=$3 subnet_prefix=$4
    local base1 base2 first
    # The lab's subnets: 198.18.1.0/24 and 198.18.2.0/24, or for more boards than they hold
    # 198.18.0.0/22 and 198.18.4.0/22 (admin 198.18.1.1 and router 198.18.1.254 on the first,
    # router 198.18.4.254 on the second; --prefix 22 chooses them for fewer boards too). The
    # host numbers of each subnet skip its own addresses.
    if ((subnet_prefix == 24)); then
        base1=$(((198 << 24) | (18 << 16) | (1 << 8))) base2=$((base1 + 256))
    else
        base1=$(((198 << 24) | (18 << 16))) base2=$((base1 + 1024))
    fi
    reserved() {  # reserved S OFFSET: the subnet's own address at this offset from its base
        local s=$1 o=$2
        if ((subnet_prefix == 24)); then
            ((o < 2 || o > 253))
        elif ((s == 1)); then
            ((o == 0 || o == 257 || o == 510 || o == 1023))
        else
            ((o == 0 || o == 254 || o == 1023))
        fi
    }
    next_host=(0 1 1)  # per subnet, the offset last handed out
    host_address() {  # host_address S: the next free address of subnet S, its offset in $host
        local s=$1 o=${next_host[$1]} base
        while o=$((o + 1)); reserved "$s" "$o"; do :; done
        next_host[s]=$o host=$o
        ((s == 1)) && base=$base1 || base=$base2
        address="$((base >> 24)).$(((base >> 16) & 255)).$((((base + o) >> 8) & 255)).$(((base + o) & 255))"
    }

    # Boards answering with the extended block and the short board status: two follow-up
    # exchanges each (the reachability check and the status). Subnet 1 gets the odd one. The
    # MAC 02:00:5E:RS:HH:LL tells the role R (4 healthy, 5 silent, 6 late) and the subnet S.
    first=$(((devices + 1) / 2))
    # board J of M on a subnet is one of the K of a role when J hits an even spacing of K over M
    spread() {  # spread J M K
        local j=$1 m=$2 k=$3
        ((k > 0)) && (((j * k) / m != ((j + 1) * k) / m))
    }
    local i subnet j m ks kl role fault host address
    for ((i = 0; i < devices; ++i)); do
        if ((i < first)); then
            subnet=1 j=$i m=$first ks=$(((silent + 1) / 2)) kl=$(((late + 1) / 2))
        else
            subnet=2 j=$((i - first)) m=$((devices - first)) ks=$((silent / 2)) kl=$((late / 2))
        fi
        host_address $subnet
        role=4 fault=""
        if spread "$j" "$m" "$ks"; then
            role=5 fault="fault = discovery-only"
        elif spread $((m - 1 - j)) "$m" "$kl"; then  # counted from the other end, away from the silent ones
            role=6 fault="fault = delay:300"
        fi
        printf '[device b%d]\naddress = %s\nmac = 02:00:5E:%d%d:%02X:%02X\nhardware = 0x0201\ncapabilities = 0x4\n%s\n' \
            "$i" "$address" "$role" "$subnet" $((host >> 8)) $((host & 255)) "$fault"
    done
}
